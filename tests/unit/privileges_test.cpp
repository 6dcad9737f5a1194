#include "platform/privileges.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;

// Folder names a bundle may have that a shell would otherwise split, expand or
// run; "pwned" appears only if some part of one is executed.
const std::array<std::string, 11> hostileNames{
    "with space",
    "single'quote",
    "two''quotes'",
    "double\"quote",
    "$HOME",
    "$(touch pwned)",
    "`touch pwned`",
    "new\nline; touch pwned",
    "semi;touch pwned",
    "'; touch pwned; '",
    "'\\''touch pwned'\\''",
};

void writeExecutable(const fs::path& path, const std::string& text) {
  std::ofstream(path) << text;
  fs::permissions(path, fs::perms::owner_all);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool appearsWithin(const fs::path& path, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (fs::exists(path)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Runs in a fresh folder that is also the current directory, so that a stray
// "touch pwned" lands where the test looks; restores the directory and the
// variables it changes.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDirectory_ = fs::current_path();
    fs::current_path(folder_.path());
  }

  void TearDown() override { fs::current_path(previousDirectory_); }

  // A program in a folder with the given name that marks that folder when run.
  fs::path makeApplication(const std::string& folderName) {
    const fs::path folder = folder_.path() / folderName;
    fs::create_directories(folder);
    writeExecutable(folder / "app", "#!/bin/sh\n: > \"${0%/*}/ran\"\n");
    return folder / "app";
  }

  // A pkexec stand-in first on PATH: records its arguments (NUL-separated)
  // and then behaves as given.
  void installPkexec(const std::string& behaviour) {
    const fs::path bin = folder_.path() / "bin";
    fs::create_directories(bin);
    writeExecutable(bin / "pkexec",
                    "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + recordPath().string() + "'\n" + behaviour + "\n");
    ::setenv("PATH", (bin.string() + ":" + saved_.saved("PATH").value_or("/usr/bin:/bin")).c_str(), 1);
  }

  [[nodiscard]] fs::path recordPath() const { return folder_.path() / "pkexec-arguments"; }

  [[nodiscard]] std::vector<std::string> recordedArguments() const {
    const std::string text = readFile(recordPath());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    for (std::size_t end = text.find('\0'); end != std::string::npos; start = end + 1, end = text.find('\0', start)) {
      arguments.push_back(text.substr(start, end - start));
    }
    return arguments;
  }

  [[nodiscard]] bool nothingElseRan() const { return !fs::exists(folder_.path() / "pwned"); }

  test_support::TemporaryFolder folder_{"privileges_test"};

 private:
  test_support::SavedEnvironment saved_{{"PATH", "DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}};
  fs::path previousDirectory_;
};

TEST_F(ScriptTest, ShellRunsExactlyTheQuotedExecutable) {
  for (const std::string& name : hostileNames) {
    const fs::path application = makeApplication(name);
    const platform::ProcessOutput result =
        platform::runProcess("/bin/sh", {"-c", platform::backgroundLaunchScript(application)});
    EXPECT_EQ(result.exitStatus, 0) << name;
    EXPECT_EQ(result.standardError, "") << name;
    EXPECT_TRUE(appearsWithin(application.parent_path() / "ran", std::chrono::seconds(10))) << name;
    EXPECT_TRUE(nothingElseRan()) << name;
  }
}

TEST_F(ScriptTest, AdministratorRunPassesDisplayAndRunsTheScript) {
  installPkexec("exec \"$@\"");
  ::setenv("DISPLAY", ":7 'x'", 1);
  ::setenv("XAUTHORITY", "/tmp/a b/.Xauthority", 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  const fs::path application = makeApplication("$(touch pwned) it's \"here\"");
  const std::string script = platform::backgroundLaunchScript(application);

  EXPECT_TRUE(platform::runScriptAsAdministrator(script));

  const std::vector<std::string> expected{"/usr/bin/env",
                                          "DISPLAY=:7 'x'",
                                          "XAUTHORITY=/tmp/a b/.Xauthority",
                                          "XDG_RUNTIME_DIR=/run/user/1000",
                                          "/bin/sh",
                                          "-c",
                                          script};
  EXPECT_EQ(recordedArguments(), expected);
  EXPECT_TRUE(appearsWithin(application.parent_path() / "ran", std::chrono::seconds(10)));
  EXPECT_TRUE(nothingElseRan());
}

TEST_F(ScriptTest, AdministratorRunPassesOnlyTheVariablesThatAreSet) {
  installPkexec("exit 0");
  ::unsetenv("DISPLAY");
  ::unsetenv("XAUTHORITY");
  ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  ::unsetenv("XDG_RUNTIME_DIR");

  EXPECT_TRUE(platform::runScriptAsAdministrator("true"));

  const std::vector<std::string> expected{"/usr/bin/env", "WAYLAND_DISPLAY=wayland-0", "/bin/sh", "-c", "true"};
  EXPECT_EQ(recordedArguments(), expected);
}

TEST_F(ScriptTest, AdministratorRunFailures) {
  struct Case {
    const char* pkexec;
    const char* script;
  };
  // 126: the user dismissed the authentication dialog; 127: not authorized.
  const std::array<Case, 4> cases{{
      {"exit 126", "true"},
      {"exit 127", "true"},
      {"exec \"$@\"", "exit 3"},
      {"kill -TERM $$", "true"},
  }};
  for (const Case& c : cases) {
    installPkexec(c.pkexec);
    EXPECT_FALSE(platform::runScriptAsAdministrator(c.script)) << c.pkexec << " / " << c.script;
  }
}

TEST_F(ScriptTest, AdministratorRunWithoutPkexecIsAFailureNotAnError) {
  const fs::path empty = folder_.path() / "empty";
  fs::create_directories(empty);
  ::setenv("PATH", empty.c_str(), 1);
  EXPECT_FALSE(platform::runScriptAsAdministrator("true"));
}

}  // namespace
