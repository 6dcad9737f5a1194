#include "platform/privileges.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.hpp"
#include "support/files.hpp"
#include "support/flavour.hpp"
#include "support/saved_environment.hpp"
#include "support/temporary_folder.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::readFile;

const bool kGnustep = test_support::isFlavour("gnustep");

// The back end's administrator tool: pkexec, or osascript running AppleScript's
// "do shell script … with administrator privileges".
const std::string kTool = kGnustep ? "osascript" : "pkexec";

// What the tool's stand-in does to run its command as the real tool would,
// once the password is given: pkexec runs its arguments; osascript takes the
// AppleScript string back to the command line, which it gives a shell.
const std::string kRunsItsCommand =
    kGnustep
        ? "exec perl -e '$_ = $ARGV[1]; s/\\Ado shell script \"(.*)\" with administrator privileges\\z/$1/s or exit 2;"
          " s/\\\\(.)/$1/gs; exec \"/bin/sh\", \"-c\", $_' -- \"$@\""
        : "exec \"$@\"";

// The tool's command that runs the shell script as administrator.
std::vector<std::string> administratorScript(const std::string& script) {
  if (kGnustep) return {"osascript", "-e", "do shell script \"" + script + "\" with administrator privileges"};
  return {"pkexec", "/bin/sh", "-c", script};
}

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

// What a user may hand the application: each must arrive as one argument.
const std::vector<std::string> userArguments{
    "--verbose",    "",      "report for 2024.txt", "-psn_0_4711", "-", "--",
    "Größe ✓ 日本", "$HOME", "it's \"here\"",       "a\nb",        "*", "NAME=value"};

void writeExecutable(const fs::path& path, const std::string& text) {
  std::ofstream(path) << text;
  fs::permissions(path, fs::perms::owner_all);
}

std::vector<std::string> splitAtNul(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end = text.find('\0'); end != std::string::npos; start = end + 1, end = text.find('\0', start)) {
    parts.push_back(text.substr(start, end - start));
  }
  return parts;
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

  // A program in a folder with the given name that keeps its arguments
  // (NUL-separated) beside itself, writes a line to standard output and to
  // standard error, and then marks that folder as run.
  fs::path makeApplication(const std::string& folderName) {
    const fs::path folder = folder_.path() / folderName;
    fs::create_directories(folder);
    writeExecutable(folder / "app",
                    "#!/bin/sh\n"
                    "printf '%s\\0' \"$@\" > \"${0%/*}/arguments\"\n"
                    "echo 'app output'\n"
                    "echo 'app error' >&2\n"
                    ": > \"${0%/*}/ran\"\n");
    return folder / "app";
  }

  static std::vector<std::string> argumentsReceived(const fs::path& application) {
    return splitAtNul(readFile(application.parent_path() / "arguments"));
  }

  // The administrator tool's stand-in first on PATH: records its arguments
  // (NUL-separated) and then behaves as given.
  void installAdministratorTool(const std::string& behaviour) {
    const fs::path bin = folder_.path() / "bin";
    fs::create_directories(bin);
    writeExecutable(bin / kTool,
                    "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + recordPath().string() + "'\n" + behaviour + "\n");
    ::setenv("PATH", (bin.string() + ":" + saved_.saved("PATH").value_or("/usr/bin:/bin")).c_str(), 1);
  }

  [[nodiscard]] fs::path recordPath() const { return folder_.path() / "tool-arguments"; }

  [[nodiscard]] std::vector<std::string> recordedArguments() const { return splitAtNul(readFile(recordPath())); }

  [[nodiscard]] bool nothingElseRan() const { return !fs::exists(folder_.path() / "pwned"); }

  test_support::TemporaryFolder folder_{"privileges_test"};

 private:
  test_support::SavedEnvironment saved_{{"PATH", "DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}};
  fs::path previousDirectory_;
};

// Standard output and error of this process go to a file while it lives, so
// that what a child started meanwhile writes there can be read back.
class CapturedStreams {
 public:
  explicit CapturedStreams(const fs::path& file) {
    std::fflush(stdout);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::close(fd);
  }
  CapturedStreams(const CapturedStreams&) = delete;
  CapturedStreams& operator=(const CapturedStreams&) = delete;
  ~CapturedStreams() {
    std::fflush(stdout);
    ::dup2(output_, 1);
    ::dup2(error_, 2);
    ::close(output_);
    ::close(error_);
  }

 private:
  int output_ = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
  int error_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
};

// The logged command line, given to a shell, runs exactly its words.
TEST_F(ScriptTest, ShellCommandLineKeepsEveryWordLiteral) {
  for (const std::string& name : hostileNames) {
    const fs::path application = makeApplication(name);
    std::vector<std::string> words{application.string(), name};
    words.insert(words.end(), userArguments.begin(), userArguments.end());
    const platform::ProcessOutput result = platform::runProcess("/bin/sh", {"-c", platform::shellCommandLine(words)});
    EXPECT_EQ(result.exitStatus, 0) << name;
    EXPECT_EQ(result.standardOutput, "app output\n") << name;
    EXPECT_EQ(argumentsReceived(application), std::vector<std::string>(words.begin() + 1, words.end())) << name;
    EXPECT_TRUE(nothingElseRan()) << name;
  }
}

// The relaunched program gets the display, each argument as it came, and
// this process's standard output and error.
TEST_F(ScriptTest, AdministratorLaunchPassesDisplayArgumentsAndStreams) {
  installAdministratorTool(kRunsItsCommand);
  ::setenv("DISPLAY", ":7 'x'", 1);
  ::setenv("XAUTHORITY", "/tmp/a b/.Xauthority", 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  const fs::path application = makeApplication("$(touch pwned) it's \"here\"");
  const auto command = platform::administratorLaunchCommand(application, userArguments);
  const fs::path streams = folder_.path() / "streams";
  {
    const CapturedStreams captured(streams);
    EXPECT_TRUE(platform::runAdministratorCommand(command));
    EXPECT_TRUE(appearsWithin(application.parent_path() / "ran", std::chrono::seconds(10)));
  }

  const std::vector<std::string> recorded = recordedArguments();
  ASSERT_EQ(recorded, std::vector<std::string>(command.begin() + 1, command.end()));
  EXPECT_EQ(argumentsReceived(application), userArguments);
  EXPECT_TRUE(nothingElseRan());
  // AppleScript waits for the output of its command to end: the relaunched
  // program writes to /dev/null, not to this process's streams.
  EXPECT_EQ(readFile(streams), kGnustep ? "" : "app output\napp error\n");
  if (kGnustep) return;
  // pkexec clears the environment: the display variables come as arguments.
  const std::vector<std::string> passed{"DISPLAY=:7 'x'", "XAUTHORITY=/tmp/a b/.Xauthority",
                                        "XDG_RUNTIME_DIR=/run/user/1000"};
  ASSERT_GE(recorded.size(), 1 + passed.size());
  EXPECT_EQ(recorded.front(), "/usr/bin/env");
  EXPECT_EQ(std::vector<std::string>(recorded.begin() + 1, recorded.begin() + 1 + passed.size()), passed);
}

TEST_F(ScriptTest, AdministratorLaunchPassesOnlyTheDisplayVariablesThatAreSet) {
  if (kGnustep) GTEST_SKIP() << "osascript keeps the environment; only pkexec clears it";
  ::unsetenv("DISPLAY");
  ::unsetenv("XAUTHORITY");
  ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  ::unsetenv("XDG_RUNTIME_DIR");
  const auto command = platform::administratorLaunchCommand("/opt/Demo.app/Contents/MacOS/launcher", {});
  const auto env = std::find(command.begin(), command.end(), "/usr/bin/env");
  const auto shell = std::find(command.begin(), command.end(), "/bin/sh");
  ASSERT_LT(env, shell);
  EXPECT_EQ(std::vector<std::string>(env + 1, shell), std::vector<std::string>{"WAYLAND_DISPLAY=wayland-0"});
}

// Arguments far beyond what one argument may hold (128 KiB) together still
// reach the program.
TEST_F(ScriptTest, AdministratorLaunchTakesArgumentsBeyondOneArgumentsLimit) {
  // AppleScript takes the command line as one script text: macOS has no limit
  // for a single argument, but the Linux kernel under GNUstep has.
  if (kGnustep) GTEST_SKIP() << "osascript's script is one argument, bound by Linux's limit for one";
  installAdministratorTool(kRunsItsCommand);
  const fs::path application = makeApplication("many");
  const std::vector<std::string> arguments(3000, std::string(100, 'x'));
  const fs::path streams = folder_.path() / "streams";
  {
    const CapturedStreams captured(streams);
    EXPECT_TRUE(platform::runAdministratorCommand(platform::administratorLaunchCommand(application, arguments)));
    EXPECT_TRUE(appearsWithin(application.parent_path() / "ran", std::chrono::seconds(10)));
  }
  EXPECT_EQ(argumentsReceived(application), arguments);
}

TEST_F(ScriptTest, AdministratorRunFailures) {
  struct Case {
    const char* tool;  // empty: runs its command
    const char* script;
  };
  // pkexec: 126 when the user dismisses the authentication dialog, 127 when
  // not authorized;
  // osascript: 1 when the user cancels or is not an administrator.
  const std::array<Case, 5> cases{{
      {"exit 126", "true"},
      {"exit 127", "true"},
      {"exit 1", "true"},
      {"", "exit 3"},
      {"kill -TERM $$", "true"},
  }};
  for (const Case& c : cases) {
    installAdministratorTool(*c.tool != '\0' ? std::string(c.tool) : kRunsItsCommand);
    EXPECT_FALSE(platform::runAdministratorCommand(administratorScript(c.script))) << c.tool << " / " << c.script;
  }
}

TEST_F(ScriptTest, AdministratorRunWithoutPkexecIsAFailureNotAnError) {
  const fs::path empty = folder_.path() / "empty";
  fs::create_directories(empty);
  ::setenv("PATH", empty.c_str(), 1);
  EXPECT_FALSE(platform::runAdministratorCommand(platform::administratorLaunchCommand("/bin/true", {})));
}

}  // namespace
