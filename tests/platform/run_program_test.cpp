#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/exception.hpp"
#include "platform/process.hpp"
#include "support/files.hpp"
#include "support/temporary_folder.hpp"

namespace {

using namespace std::chrono_literals;
using platform::RunEnd;

constexpr int kKilled = 128 + SIGKILL;
constexpr int kTerminated = 128 + SIGTERM;

// Whether the process is running: neither gone nor a zombie, which a
// container's first process may never reap.
bool isRunning(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string fields;
  if (!std::getline(stat, fields)) return false;
  const auto state = fields.rfind(") ");
  return state != std::string::npos && fields.compare(state + 2, 1, "Z") != 0;
}

// Whether the process ends within two seconds.
bool endsSoon(pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + 2s;
  while (isRunning(pid)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The process ID a script wrote to the file, once it has.
pid_t writtenPid(const std::filesystem::path& file) {
  const auto until = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    std::ifstream in(file);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    if (std::chrono::steady_clock::now() > until) return -1;
    std::this_thread::sleep_for(10ms);
  }
}

struct EndCase {
  const char* name;
  const char* script;
  bool done;  // the predicate ends the run at once, else its time does
  int status;
  RunEnd end;
  std::chrono::milliseconds shortest;  // the run takes at least this long
};

class RunProgramEnd : public testing::TestWithParam<EndCase> {};

TEST_P(RunProgramEnd, EndsTheProgramAsItsSettingsSay) {
  const EndCase& c = GetParam();
  const test_support::TemporaryFolder folder("run_program_test");
  const auto started = std::chrono::steady_clock::now();
  const platform::RunResult result = platform::runProgram(
      "/bin/sh", {"-c", c.script},
      {.output = folder.path() / "output", .time = 200ms, .grace = 300ms, .done = [&](int) { return c.done; }});
  EXPECT_EQ(result.exitStatus, c.status);
  EXPECT_EQ(result.end, c.end);
  EXPECT_GE(std::chrono::steady_clock::now() - started, c.shortest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunProgramEnd,
    testing::Values(EndCase{"ExitsByItself", "exit 3", false, 3, RunEnd::exited, 0ms},
                    EndCase{"TermAtTheDeadline", "trap 'exit 7' TERM; while :; do sleep 0.02; done", false, 7,
                            RunEnd::outOfTime, 200ms},
                    EndCase{"KillOnceTheGraceHasPassed", "trap '' TERM; while :; do sleep 0.02; done", false, kKilled,
                            RunEnd::outOfTime, 500ms},
                    EndCase{"TermOnceDone", "sleep 30", true, kTerminated, RunEnd::done, 0ms}),
    [](const testing::TestParamInfo<EndCase>& tested) { return tested.param.name; });

TEST(RunProgram, OutputAndErrorGoToTheFileOnlyItsOwnerReads) {
  const test_support::TemporaryFolder folder("run_program_test");
  const auto output = folder.path() / "output";
  const platform::RunResult result = platform::runProgram(
      "/bin/sh", {"-c", "echo \"out $CHANGED${REMOVED-gone}\"; echo err >&2; read line || echo no input"},
      {.environment = {{"CHANGED", "set"}, {"REMOVED", std::nullopt}}, .output = output});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(test_support::readFile(output), "out setgone\nerr\nno input\n");
  struct stat status {};
  ASSERT_EQ(::stat(output.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777U, 0600U);
  // A second run's output replaces the first's.
  static_cast<void>(platform::runProgram("/bin/sh", {"-c", "echo again"}, {.output = output}));
  EXPECT_EQ(test_support::readFile(output), "again\n");
}

TEST(RunProgram, AProgramThatCannotStartIsAnExceptionWithTheSystemsReason) {
  const test_support::TemporaryFolder folder("run_program_test");
  try {
    static_cast<void>(platform::runProgram(folder / "missing", {}, {.output = folder.path() / "output"}));
    FAIL() << "the missing program ran";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.name(), platform::kProcessStartFailure);
    EXPECT_EQ(e.reason(), "No such file or directory");
  }
}

// What the program started is ended with it only in a group of its own.
class RunProgramGroup : public testing::TestWithParam<bool> {};

TEST_P(RunProgramGroup, TheGroupEndsWithTheProgram) {
  const bool ownGroup = GetParam();
  const test_support::TemporaryFolder folder("run_program_test");
  const auto pidFile = folder.path() / "pid";
  static_cast<void>(platform::runProgram(
      "/bin/sh", {"-c", "sleep 30 & echo $! > " + pidFile.string() + "; wait"},
      {.output = folder.path() / "output", .ownProcessGroup = ownGroup, .time = 300ms, .grace = 300ms}));
  const pid_t left = writtenPid(pidFile);
  ASSERT_GT(left, 0);
  EXPECT_EQ(endsSoon(left), ownGroup);
  ::kill(left, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunProgramGroup, testing::Bool(), [](const testing::TestParamInfo<bool>& tested) {
  return tested.param ? "OwnGroup" : "CallersGroup";
});

// A caller killed outright leaves its program behind unless the program was
// to end with it.
class RunProgramCaller : public testing::TestWithParam<bool> {};

TEST_P(RunProgramCaller, TheProgramEndsWithACallerKilledOutright) {
  // macOS, which has no /proc, has no parent-death signal either.
  if (::access("/proc/self", F_OK) != 0) GTEST_SKIP() << "no parent-death signal";
  const bool endsWithCaller = GetParam();
  const test_support::TemporaryFolder folder("run_program_test");
  const auto pidFile = folder.path() / "pid";
  const pid_t caller = ::fork();
  ASSERT_GE(caller, 0);
  if (caller == 0) {
    static_cast<void>(platform::runProgram(
        "/bin/sh", {"-c", "echo $$ > " + pidFile.string() + "; exec sleep 30"},
        {.output = folder.path() / "output", .endsWithCaller = endsWithCaller, .time = 30s, .grace = 1s}));
    ::_exit(0);
  }
  const pid_t program = writtenPid(pidFile);
  ::kill(caller, SIGKILL);
  ::waitpid(caller, nullptr, 0);
  ASSERT_GT(program, 0);
  EXPECT_EQ(endsSoon(program), endsWithCaller);
  ::kill(program, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunProgramCaller, testing::Bool(), [](const testing::TestParamInfo<bool>& tested) {
  return tested.param ? "EndsWithCaller" : "Stays";
});

}  // namespace
