#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/gnustep_home.hpp"
#include "support/temporary_folder.hpp"

namespace {

constexpr const char* kOwnHome = "TEST_OWN_HOME";

// Runs this program again with a home folder of its own, which goes with
// everything the test or the system libraries left there.
int runWithOwnHome(char** argv) {
  const test_support::TemporaryFolder folder("own_home");
  const std::filesystem::path home = folder.path() / "home";
  std::filesystem::create_directories(home);
  const std::filesystem::path configuration = test_support::writeGnustepConfiguration(home);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("GNUSTEP_CONFIG_FILE", configuration.c_str(), 1);
    ::setenv(kOwnHome, home.c_str(), 1);
    ::execv("/proc/self/exe", argv);
    std::_Exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// The tests' main for a back end whose system libraries keep the user's
// files below the home folder: each test program gets one of its own.
int main(int argc, char** argv) {
  if (std::getenv(kOwnHome) == nullptr) return runWithOwnHome(argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
