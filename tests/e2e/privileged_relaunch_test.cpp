#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "launcher_fixture.hpp"
#include "support/flavour.hpp"

namespace e2e {
namespace {

constexpr unsigned kNobody = 65534;

const bool kGnustep = test_support::isFlavour("gnustep");

// The back end's administrator tool: pkexec, or osascript running AppleScript's
// "do shell script … with administrator privileges".
const std::string kTool = kGnustep ? "osascript" : "pkexec";

// A stand-in administrator tool first on PATH: it keeps each call's arguments
// in calls/<n> (NUL-separated) and then either runs its command, as an
// accepted credentials prompt would, or refuses. A relaunched instance finds
// it again and is refused, so the chain ends there.
class PrivilegedRelaunch : public LauncherTest {
 protected:
  void SetUp() override {
    if (::getuid() != 0) GTEST_SKIP() << "running the launcher as another user needs root";
  }

  void installAdministratorTool(bool accept) {
    fs::create_directories(temp.path() / "bin");
    fs::create_directories(calls());
    fs::permissions(calls(), fs::perms::all);
    const fs::path script = temp.path() / "bin" / kTool;
    // osascript's stand-in takes the AppleScript string back to the command
    // line, which it gives a shell.
    const std::string run =
        kGnustep ? "exec perl -e '$_ = $ARGV[1]; s/\\Ado shell script \"(.*)\" with administrator privileges\\z/$1/s"
                   " or exit 2; s/\\\\(.)/$1/gs; exec \"/bin/sh\", \"-c\", $_' -- \"$@\"\n"
                 : "exec \"$@\"\n";
    std::ofstream(script) << "#!/bin/sh\n"
                             "n=$(ls \""
                          << calls().string()
                          << "\" | wc -l)\n"
                             "printf '%s\\0' \"$@\" > \""
                          << calls().string()
                          << "/$n\"\n"
                             "[ -n \"$STANDIN_PKEXEC_NESTED\" ] && exit 126\n"
                          << (accept ? "export STANDIN_PKEXEC_NESTED=1\n" + run : std::string("exit 126\n"));
    fs::permissions(script,
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  }

  [[nodiscard]] fs::path calls() const { return temp.path() / "calls"; }

  std::vector<std::string> call(int n) {
    const std::string bytes = readFile(calls() / std::to_string(n));
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
      args.push_back(bytes.substr(start, end - start));
    }
    return args;
  }

  bool waitForCall(int n) {
    for (int i = 0; i < 200; ++i) {
      if (fs::exists(calls() / std::to_string(n))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  RunResult launchAs(std::optional<unsigned> user) {
    RunOptions options;
    options.asUser = user;
    options.env["PATH"] = (temp.path() / "bin").string() + ":/usr/bin:/bin";
    options.workingDirectory = temp.path();
    return launch({"--verbose"}, options);
  }

  // The command line the launcher logs: every word in single quotes.
  static std::string commandLine(const std::vector<std::string>& words) {
    std::string line;
    for (const auto& word : words) {
      line += line.empty() ? "'" : " '";
      for (const char c : word) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
      line += "'";
    }
    return line;
  }

  // The tool's arguments for a relaunch of the executable with these
  // arguments.
  static std::vector<std::string> relaunchCall(const fs::path& executable, const std::vector<std::string>& arguments) {
    if (kGnustep) {
      std::vector<std::string> words{executable.string()};
      words.insert(words.end(), arguments.begin(), arguments.end());
      std::string script = "do shell script \"";
      for (const char c : commandLine(words) + " </dev/null >/dev/null 2>&1 &") {
        if (c == '"' || c == '\\') script += '\\';
        script += c;
      }
      return {"-e", script + "\" with administrator privileges"};
    }
    std::vector<std::string> call{"/usr/bin/env", "/bin/sh", "-c", "\"$0\" \"$@\" &", executable.string()};
    call.insert(call.end(), arguments.begin(), arguments.end());
    return call;
  }

  static std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

  // Looks for files that a shell interpreting the path would have made.
  [[nodiscard]] bool injectionRan() const {
    for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
      if (entry.path().filename().string().starts_with("pwned")) return true;
    }
    return false;
  }
};

class OddBundlePaths : public PrivilegedRelaunch, public testing::WithParamInterface<const char*> {
 protected:
  OddBundlePaths() : odd(temp.path() / GetParam() / "Demo.app") {
    odd.set("CFBundleName", PlistValue::str("Demo"))
        .set("JVMRunPrivileged", PlistValue::boolean(false))
        .set("JVMRuntime", PlistValue::str("jdk"))
        .writeInfo();
    odd.addStubRuntime("jdk", "Contents/Home/lib");
    // Open to the unprivileged user the launch runs as.
    for (fs::path p = odd.path(); p != temp.path(); p = p.parent_path()) {
      fs::permissions(p, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec |
                             fs::perms::group_read | fs::perms::group_exec);
    }
  }
  BundleBuilder odd;
};

TEST_P(OddBundlePaths, RelaunchRunsExactlyThisExecutable) {
  installAdministratorTool(true);
  RunOptions options;
  options.asUser = kNobody;
  options.env["PATH"] = (temp.path() / "bin").string() + ":/usr/bin:/bin";
  options.env["HOME"] = home().string();
  options.workingDirectory = temp.path();
  options.arguments = {"--verbose"};
  const auto result = run(odd.executable(), options);

  const auto expected = relaunchCall(odd.executable(), {"--verbose"});
  std::vector<std::string> command{kTool};
  command.insert(command.end(), expected.begin(), expected.end());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("script: " + commandLine(command) + "\n"), std::string::npos) << result.out;
  EXPECT_EQ(call(0), expected);
  // The relaunched instance, refused in its turn, loads the runtime; this
  // one does not. AppleScript's command writes to /dev/null.
  EXPECT_EQ(occurrences(result.out, "Launchpath: "), kGnustep ? 0U : 1U) << result.out;
  // The relaunched instance is the same executable: it asks again.
  ASSERT_TRUE(waitForCall(1));
  EXPECT_EQ(call(1), call(0));
  EXPECT_FALSE(injectionRan());
}

INSTANTIATE_TEST_SUITE_P(Paths, OddBundlePaths,
                         testing::Values("plain", "with space", "it's", "say \"hi\"", "$HOME", "`touch pwned1`",
                                         "$(touch pwned2)", "a;touch pwned3", "line\nbreak", "'; touch pwned4; '"));

TEST_F(PrivilegedRelaunch, RefusalGoesOnUnprivileged) {
  installAdministratorTool(false);
  bundle.set("JVMRunPrivileged", PlistValue::str("yes")).set("JVMRuntime", PlistValue::str("jdk")).writeInfo();
  bundle.addStubRuntime("jdk", "Contents/Home/lib");
  const auto result = launchAs(kNobody);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("script: "), std::string::npos);
  EXPECT_NE(result.out.find("Launchpath: "), std::string::npos) << result.out;
  EXPECT_TRUE(fs::exists(calls() / "0"));
  EXPECT_FALSE(fs::exists(calls() / "1"));
}

// A file opened from the menu reaches the privileged instance: every
// argument as it came, each one argument.
TEST_F(PrivilegedRelaunch, PassesTheArgumentsOnAsTheyCame) {
  installAdministratorTool(true);
  bundle.set("JVMRunPrivileged", PlistValue::boolean(true)).set("JVMRuntime", PlistValue::str("jdk")).writeInfo();
  bundle.addStubRuntime("jdk", "Contents/Home/lib");
  const std::vector<std::string> arguments{
      "--verbose",    "",      "/home/user/report for 2024.txt", "-psn_0_4711", "-Dx=y", "NAME=value",
      "Größe 日本 ✓", "$HOME", "it's \"here\"; touch pwned",     "a\nb",        "*"};
  const fs::path shared = temp.path() / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all);
  RunOptions options;
  options.asUser = kNobody;
  options.env["PATH"] = (temp.path() / "bin").string() + ":/usr/bin:/bin";
  options.env["STUB_JLI_RECORD"] = (shared / "jli.record").string();
  options.workingDirectory = temp.path();
  const auto result = launch(arguments, options);

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(call(0), relaunchCall(bundle.executable(), arguments));
  ASSERT_TRUE(waitForCall(1)) << "the relaunched instance never started";
  EXPECT_EQ(call(1), call(0));
  // Refused in its turn, the relaunched instance goes on to the runtime.
  const auto calls = readStubCalls(shared / "jli.record");
  ASSERT_EQ(calls.size(), 1U);
  const auto& argv = calls.front().argv;
  ASSERT_GE(argv.size(), arguments.size());
  EXPECT_EQ(std::vector<std::string>(argv.end() - static_cast<std::ptrdiff_t>(arguments.size()), argv.end()),
            arguments);
  EXPECT_FALSE(injectionRan());
}

// What the privileged instance writes reaches the caller's standard output
// and error, where a failure's reason can be read.
TEST_F(PrivilegedRelaunch, OutputReachesTheCallersStreams) {
  installAdministratorTool(true);
  bundle.set("JVMRunPrivileged", PlistValue::boolean(true)).set("JVMRuntime", PlistValue::str("missing")).writeInfo();
  const auto result = launchAs(kNobody);
  EXPECT_EQ(result.status, 0) << "this instance handed the launch over";
  ASSERT_TRUE(waitForCall(1));
  // AppleScript waits for the output of its command to end: the relaunched
  // instance writes to /dev/null there.
  EXPECT_EQ(occurrences(result.out, "Loading Application 'Demo'"), kGnustep ? 1U : 2U) << result.out;
  EXPECT_EQ(result.err, kGnustep ? "" : "JRELoadError\n");
}

TEST_F(PrivilegedRelaunch, RootNeverRelaunches) {
  installAdministratorTool(true);
  bundle.set("JVMRunPrivileged", PlistValue::boolean(true)).set("JVMRuntime", PlistValue::str("jdk")).writeInfo();
  bundle.addStubRuntime("jdk", "Contents/Home/lib");
  const auto result = launchAs(std::nullopt);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.find("script: "), std::string::npos);
  EXPECT_TRUE(fs::is_empty(calls()));
}

TEST_F(PrivilegedRelaunch, AbsentKeyNeverRelaunches) {
  installAdministratorTool(true);
  bundle.set("JVMRuntime", PlistValue::str("jdk")).writeInfo();
  bundle.addStubRuntime("jdk", "Contents/Home/lib");
  const auto result = launchAs(kNobody);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_empty(calls()));
}

}  // namespace
}  // namespace e2e
