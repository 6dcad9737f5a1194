#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/gnustep_home.hpp"
#include "support/temporary_folder.hpp"

namespace {

constexpr const char* kOwnHome = "TEST_OWN_HOME";

// Whether the process of the /proc folder runs still: neither gone nor a
// zombie its parent has not reaped yet.
bool running(const std::filesystem::path& process) {
  std::ifstream stat(process / "stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto end = line.rfind(") ");
  return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z';
}

// Ends GNUstep's notification daemons (gdnc) that Foundation started for the
// folder: they outlive the program and would write below it after it goes.
void stopDaemonsOf(const std::filesystem::path& temporary) {
  const std::string mark = "TEMP=" + temporary.string();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    if (!std::getline(comm, name) || name != "gdnc") continue;
    std::ifstream environ(entry.path() / "environ");
    const std::string variables((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
    if (variables.find(mark + '\0') == std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(entry.path().filename().string()));
    ::kill(pid, SIGTERM);
    for (int tries = 0; tries < 50 && running(entry.path()); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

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
    // GNUstep's temporary folder (message ports, launched applications) is
    // TEMP, else /tmp.
    ::setenv("TEMP", home.c_str(), 1);
    ::setenv("GNUSTEP_CONFIG_FILE", configuration.c_str(), 1);
    ::setenv(kOwnHome, home.c_str(), 1);
    ::execv("/proc/self/exe", argv);
    std::_Exit(127);
  }
  int status = 0;
  const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
  stopDaemonsOf(home);
  if (!waited) return 1;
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
