#include "platform/process.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/exception.hpp"
#include "support/temporary_folder.hpp"

namespace {

using platform::ProcessOutput;
using platform::runProcess;

// A hang is the fault these tests look for, so a call that does not return in
// time ends the test program instead of blocking the suite.
ProcessOutput runWithin(std::chrono::seconds limit, const std::string& program,
                        const std::vector<std::string>& arguments, const platform::ProcessLimits& limits = {}) {
  std::packaged_task<ProcessOutput()> task([&] { return runProcess(program, arguments, limits); });
  std::future<ProcessOutput> result = task.get_future();
  std::thread(std::move(task)).detach();
  if (result.wait_for(limit) == std::future_status::timeout) {
    std::fprintf(stderr, "runProcess(%s) did not return within %lld s\n", program.c_str(),
                 static_cast<long long>(limit.count()));
    std::abort();
  }
  return result.get();
}

ProcessOutput runShell(const std::string& script, const platform::ProcessLimits& limits = {}) {
  return runWithin(std::chrono::seconds(60), "/bin/sh", {"-c", script}, limits);
}

TEST(RunProcess, LargeOutputOnBothPipesAtOnceCompletes) {
  constexpr std::size_t size = 4U << 20U;
  const std::string count = std::to_string(size);
  const ProcessOutput result =
      runShell("head -c " + count + " /dev/zero | tr '\\0' o & head -c " + count + " /dev/zero | tr '\\0' e >&2; wait",
               platform::ProcessLimits{.streamBytes = size});
  ASSERT_EQ(result.standardOutput.size(), size);
  ASSERT_EQ(result.standardError.size(), size);
  EXPECT_TRUE(std::all_of(result.standardOutput.begin(), result.standardOutput.end(), [](char c) { return c == 'o'; }));
  EXPECT_TRUE(std::all_of(result.standardError.begin(), result.standardError.end(), [](char c) { return c == 'e'; }));
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(RunProcess, ArgumentsReachTheProgramVerbatim) {
  const ProcessOutput result =
      runWithin(std::chrono::seconds(30), "/bin/sh",
                {"-c", "printf '[%s]' \"$0\" \"$@\"", "zero", "a b", "", "'\"$HOME;`x`", "line\nbreak"});
  EXPECT_EQ(result.standardOutput, "[zero][a b][]['\"$HOME;`x`][line\nbreak]");
  EXPECT_EQ(result.standardError, "");
}

// The child must not read our standard input: were it given ours, cat would
// print what we hold there and then wait for an end of file that never comes.
TEST(RunProcess, StandardInputIsNotOursAndAtItsEnd) {
  std::array<int, 2> ours{};
  ASSERT_EQ(::pipe(ours.data()), 0);
  ASSERT_EQ(::write(ours[1], "parent input", 12), 12);
  const int savedInput = ::dup(STDIN_FILENO);
  ASSERT_GE(savedInput, 0);
  ASSERT_EQ(::dup2(ours[0], STDIN_FILENO), STDIN_FILENO);

  const ProcessOutput result = runWithin(std::chrono::seconds(30), "/bin/cat", {});

  ::dup2(savedInput, STDIN_FILENO);
  ::close(savedInput);
  ::close(ours[0]);
  ::close(ours[1]);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(RunProcess, StreamsStaySeparate) {
  const ProcessOutput result = runShell("printf out; printf err >&2; printf put");
  EXPECT_EQ(result.standardOutput, "output");
  EXPECT_EQ(result.standardError, "err");
}

TEST(RunProcess, ExitStatusAndSignals) {
  struct Case {
    const char* script;
    int status;
  };
  const std::array<Case, 5> cases{{
      {"exit 0", 0},
      {"exit 3", 3},
      {"exit 255", 255},
      {"kill -TERM $$", 128 + SIGTERM},
      {"kill -KILL $$", 128 + SIGKILL},
  }};
  for (const Case& c : cases) {
    EXPECT_EQ(runShell(c.script).exitStatus, c.status) << c.script;
  }
}

// Strict, a stream that is not UTF-8 reads as empty; lossy, each faulty byte
// reads as U+FFFD and the rest stays.
TEST(RunProcess, OnlyValidUtf8IsKept) {
  struct Case {
    const char* bytes;  // printf escapes
    const char* expected;
    const char* lossy;
  };
  const std::array<Case, 10> cases{{
      {"plain", "plain", "plain"},
      {"\\303\\251\\342\\202\\254\\360\\237\\230\\200", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"\\364\\217\\277\\277", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
      {"bad \\377", "", "bad \uFFFD"},
      {"\\200", "", "\uFFFD"},
      {"\\300\\200", "", "\uFFFD\uFFFD"},
      {"\\340\\200\\257", "", "\uFFFD\uFFFD\uFFFD"},
      {"\\355\\240\\200", "", "\uFFFD\uFFFD\uFFFD"},
      {"\\364\\220\\200\\200", "", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut \\342\\202", "", "cut \uFFFD\uFFFD"},
  }};
  for (const Case& c : cases) {
    const std::string script = std::string("printf '") + c.bytes + "'; printf '" + c.bytes + " ok' >&2";
    const ProcessOutput result = runShell(script);
    EXPECT_EQ(result.standardOutput, c.expected) << c.bytes;
    EXPECT_EQ(result.standardError, *c.expected == '\0' ? "" : std::string(c.expected) + " ok") << c.bytes;
    const ProcessOutput lossy = runProcess("/bin/sh", {"-c", script}, {}, platform::OutputDecoding::lossy);
    EXPECT_EQ(lossy.standardOutput, c.lossy) << c.bytes;
    EXPECT_EQ(lossy.standardError, std::string(c.lossy) + " ok") << c.bytes;
  }
}

TEST(RunProcess, InvalidTextOnOneStreamLeavesTheOther) {
  const ProcessOutput result = runShell("printf '\\377'; printf fine >&2");
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(result.standardError, "fine");
}

// A program that writes without end, never ends or hides its end is stopped
// at a limit, killed, and named in the reason.
TEST(RunProcess, LimitsEndEveryRunWithTheCause) {
  struct Case {
    const char* name;
    std::string script;  // writes its own process ID to $1 first
    std::string reason;
  };
  const platform::ProcessLimits limits{.streamBytes = 100'000, .total = std::chrono::milliseconds(500)};
  const std::array<Case, 4> cases{{
      {"EndlessOutput", "exec yes", "/bin/sh wrote more than 100000 bytes to its standard output"},
      {"EndlessErrors", "exec yes >&2", "/bin/sh wrote more than 100000 bytes to its standard error"},
      {"NeverEnds", "exec sleep 300", "/bin/sh did not finish within 500 ms"},
      {"ClosesItsStreamsAndStays", "exec >&- 2>&- sleep 300", "/bin/sh did not finish within 500 ms"},
  }};
  const test_support::TemporaryFolder folder("process_test");
  const std::string pidFile = folder / "pid";
  for (const Case& c : cases) {
    try {
      static_cast<void>(
          runWithin(std::chrono::seconds(20), "/bin/sh", {"-c", "echo $$ > \"$0\"; " + c.script, pidFile}, limits));
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const platform::Exception& e) {
      EXPECT_EQ(e.reason(), c.reason) << c.name;
    }
    std::ifstream pidText(pidFile);
    pid_t pid = 0;
    pidText >> pid;
    ASSERT_GT(pid, 0) << c.name;
    EXPECT_NE(::kill(pid, 0), 0) << c.name << ": the program must be gone";
  }
}

// What a program printed before it exited is its answer, even when a process
// it started keeps the streams open for longer than we wait.
TEST(RunProcess, OutputHeldOpenAfterTheProgramExitsIsNotWaitedFor) {
  const test_support::TemporaryFolder folder("process_test");
  const std::string childFile = folder / "child";
  const ProcessOutput result =
      runWithin(std::chrono::seconds(20), "/bin/sh",
                {"-c", "printf /opt/jdk/; printf note >&2; sleep 300 & echo $! > \"$0\"", childFile},
                platform::ProcessLimits{.afterExit = std::chrono::milliseconds(200)});
  EXPECT_EQ(result.standardOutput, "/opt/jdk/");
  EXPECT_EQ(result.standardError, "note");
  EXPECT_EQ(result.exitStatus, 0);
  std::ifstream childText(childFile);
  pid_t child = 0;
  childText >> child;
  if (child > 0) ::kill(child, SIGKILL);
}

TEST(RunProcess, ProgramThatCannotStartThrowsNamingIt) {
  const test_support::TemporaryFolder folder("process_test");
  const std::string notExecutable = folder.write("not-executable", "#!/bin/sh\nexit 0\n");
  ::chmod(notExecutable.c_str(), 0644);

  // "sh" would be found by a PATH search; the program is taken as a path.
  const std::array<std::string, 4> programs{folder / "missing", folder.path().string(), notExecutable, "sh"};
  for (const std::string& program : programs) {
    try {
      static_cast<void>(runProcess(program, {}));
      ADD_FAILURE() << "no exception for " << program;
    } catch (const platform::Exception& e) {
      EXPECT_EQ(e.name(), "NSInvalidArgumentException");
      EXPECT_NE(e.reason().find("launch path not accessible: " + program), std::string::npos) << e.reason();
    }
  }
}

}  // namespace
