/*
 * Runs shell scripts and system tools through platform::runProgram and platform::startProgram and
 * checks how they end, what they print and which processes outlive them. A script that leaves a
 * process behind writes its ID to a file in the test's temporary folder; writtenPid polls for that
 * ID and endsSoon then watches the process through isRunning. The value-parameterised suites hold
 * their settings or scripts in rows, so a new case is mostly a new row. Tests whose caller must be
 * killed or must change its account fork first, which keeps the test process itself as it was.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/exception.hpp"
#include "platform/process.hpp"
#include "support/files.hpp"
#include "support/temporary_folder.hpp"

namespace {

using namespace std::chrono_literals;
using platform::RunEnd;

// A program ended by a signal is reported as a shell would report it, as 128 plus the signal's
// number: 137 for SIGKILL (9), 143 for SIGTERM (15).
constexpr int kKilled = 128 + SIGKILL;
constexpr int kTerminated = 128 + SIGTERM;

// Whether the process is running: neither gone nor a zombie, which a
// container's first process may never reap.
bool isRunning(pid_t pid) {
  // The entry disappears once the process has been reaped, so a line that cannot be read means it
  // is gone.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string fields;
  if (!std::getline(stat, fields)) return false;
  // The second field is the command's name in parentheses, which may itself hold spaces and
  // parentheses, so the search runs from the right. In "12 (sleep) S 1" the last ") " is at 9 and
  // the state letter at 11.
  const auto state = fields.rfind(") ");
  return state != std::string::npos && fields.compare(state + 2, 1, "Z") != 0;
}

// Whether the process ends within two seconds.
bool endsSoon(pid_t pid) {
  // Two seconds is far less than the 30 that the scripts' sleeps last, so a process left behind
  // cannot end by itself in this time and pass for one that was ended.
  const auto until = std::chrono::steady_clock::now() + 2s;
  while (isRunning(pid)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The process ID a script wrote to the file, once it has.
pid_t writtenPid(const std::filesystem::path& file) {
  // The wait is bounded so that a script that failed before writing gives -1 instead of hanging
  // the test. Callers must check for it before they signal the ID.
  const auto until = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    // Opened anew in each round: the file may not exist yet, and the shell's redirection creates
    // it empty before echo fills it. Reading a number fails in both cases, and the loop tries
    // again.
    std::ifstream in(file);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    if (std::chrono::steady_clock::now() > until) return -1;
    std::this_thread::sleep_for(10ms);
  }
}

// One script run under the limits the test body sets for all rows, 200 ms of running time and 300
// ms of grace, with the status and the reason for ending that runProgram must report.
struct EndCase {
  const char* name;
  const char* script;
  bool done;  // the predicate ends the run at once, else its time does
  int status;
  RunEnd end;
  std::chrono::milliseconds shortest;  // the run takes at least this long
};

// GoogleTest finds this by argument-dependent lookup and prints the row by its name instead of its
// raw bytes.
void PrintTo(const EndCase& row, std::ostream* os) { *os << row.name; }

class RunProgramEnd : public testing::TestWithParam<EndCase> {};

TEST_P(RunProgramEnd, EndsTheProgramAsItsSettingsSay) {
  const EndCase& c = GetParam();
  const test_support::TemporaryFolder folder("run_program_test");
  const auto started = std::chrono::steady_clock::now();
  // The predicate ignores its argument and gives the row's fixed answer. It may hold c by
  // reference because the run is over before c goes out of scope.
  const platform::RunResult result = platform::runProgram(
      "/bin/sh", {"-c", c.script},
      {.output = folder.path() / "output", .time = 200ms, .grace = 300ms, .done = [&](int) { return c.done; }});
  EXPECT_EQ(result.exitStatus, c.status);
  EXPECT_EQ(result.end, c.end);
  // Only the lower bound is checked, since a busy machine can stretch a run but cannot shorten its
  // limits.
  EXPECT_GE(std::chrono::steady_clock::now() - started, c.shortest);
}

// The second row gets SIGTERM at 200 ms and its trap exits with 7, yet the reason stays outOfTime.
// The third ignores SIGTERM, so SIGKILL follows after 200 + 300 = 500 ms and the status is 137.
// The loops sleep for only 0.02 seconds at a time because a shell runs its trap after the command
// in the foreground has finished.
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
  // The expansion ${REMOVED-gone} gives "gone" only when the variable is unset, not when it is
  // empty, so it tells removal from clearing. No input is set, and read must then fail at the end
  // of its input rather than wait, which prints "no input".
  const platform::RunResult result = platform::runProgram(
      "/bin/sh", {"-c", "echo \"out $CHANGED${REMOVED-gone}\"; echo err >&2; read line || echo no input"},
      {.environment = {{"CHANGED", "set"}, {"REMOVED", std::nullopt}}, .output = output});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(test_support::readFile(output), "out setgone\nerr\nno input\n");
  struct stat status {};
  ASSERT_EQ(::stat(output.c_str(), &status), 0);
  // The mask drops the file type and leaves the permission bits: 0600 is read and write for the
  // owner and nothing for the group or others.
  EXPECT_EQ(status.st_mode & 0777U, 0600U);
  // A second run's output replaces the first's.
  static_cast<void>(platform::runProgram("/bin/sh", {"-c", "echo again"}, {.output = output}));
  EXPECT_EQ(test_support::readFile(output), "again\n");
}

TEST(RunProgram, AProgramThatCannotStartIsAnExceptionWithTheSystemsReason) {
  const test_support::TemporaryFolder folder("run_program_test");
  try {
    static_cast<void>(platform::runProgram(folder / "missing", {}, {.output = folder.path() / "output"}));
    // Reached only when runProgram returns instead of throwing; without it a missing exception
    // would let the test pass.
    FAIL() << "the missing program ran";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.name(), platform::kProcessStartFailure);
    // This is the system's text for ENOENT, so the cause of the failed start has to travel back to
    // the caller.
    EXPECT_EQ(e.reason(), "No such file or directory");
  }
}

// What the program started is ended with it only in a group of its own.
class RunProgramGroup : public testing::TestWithParam<bool> {};

TEST_P(RunProgramGroup, TheGroupEndsWithTheProgram) {
  const bool ownGroup = GetParam();
  const test_support::TemporaryFolder folder("run_program_test");
  const auto pidFile = folder.path() / "pid";
  // The shell puts a sleep in the background, writes that sleep's ID ($!) and waits, so both are
  // still there when the 300 ms are over. What ends the shell then reaches the sleep only if the
  // two share a group made for the run.
  static_cast<void>(platform::runProgram(
      "/bin/sh", {"-c", "sleep 30 & echo $! > " + pidFile.string() + "; wait"},
      {.output = folder.path() / "output", .ownProcessGroup = ownGroup, .time = 300ms, .grace = 300ms}));
  const pid_t left = writtenPid(pidFile);
  // This has to stand before the kill below: writtenPid gives -1 on failure, and kill with -1
  // signals all processes the caller may signal.
  ASSERT_GT(left, 0);
  // In the CallersGroup case the sleep has to survive, so endsSoon uses up its full two seconds
  // before it answers false.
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
  // The child plays the caller that gets killed, so SIGKILL strikes it and not the test runner.
  const pid_t caller = ::fork();
  ASSERT_GE(caller, 0);
  if (caller == 0) {
    // The shell writes its own ID ($$) and exec keeps that ID, so the number in the file is that
    // of the sleep. The child leaves by _exit if the run returns, and so does not go on as a
    // second test runner.
    static_cast<void>(platform::runProgram(
        "/bin/sh", {"-c", "echo $$ > " + pidFile.string() + "; exec sleep 30"},
        {.output = folder.path() / "output", .endsWithCaller = endsWithCaller, .time = 30s, .grace = 1s}));
    ::_exit(0);
  }
  // The ID has to be there before the caller is killed; a kill that came earlier could strike
  // before the program had started.
  const pid_t program = writtenPid(pidFile);
  ::kill(caller, SIGKILL);
  ::waitpid(caller, nullptr, 0);
  // Checked only after the caller has been killed and reaped, so a failure here leaves no caller
  // behind, and before the ID goes to kill, where -1 would mean far more than one process.
  ASSERT_GT(program, 0);
  EXPECT_EQ(endsSoon(program), endsWithCaller);
  ::kill(program, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunProgramCaller, testing::Bool(), [](const testing::TestParamInfo<bool>& tested) {
  return tested.param ? "EndsWithCaller" : "Stays";
});

// What the program starts with, its output captured: each case changes the
// settings in a fresh folder and says what the command prints there.
struct StartCase {
  const char* name;
  // Must not be empty: the test takes front() as the program and passes the rest as its arguments.
  std::vector<std::string> command;  // the program first
  // Runs before the program starts and may also create in the folder what the settings refer to.
  std::function<void(platform::RunSettings&, const std::filesystem::path& folder)> set;
  // A function, not a string, because the text can depend on the folder, which exists only once
  // the test runs. It is called after the run.
  std::function<std::string(const std::filesystem::path& folder)> printed;
  bool readsProc = false;  // Linux's /proc tells what the program was given
};

void PrintTo(const StartCase& row, std::ostream* os) { *os << row.name; }

class RunProgramStart : public testing::TestWithParam<StartCase> {};

TEST_P(RunProgramStart, TheProgramStartsAsItsSettingsSay) {
  const StartCase& c = GetParam();
  if (c.readsProc && ::access("/proc/self/status", R_OK) != 0) GTEST_SKIP() << "no /proc to read";
  const test_support::TemporaryFolder folder("run_program_test");
  platform::RunSettings settings{.streams = platform::Streams::captured};
  c.set(settings, folder.path());
  const platform::RunResult result =
      platform::runProgram(c.command.front(), {c.command.begin() + 1, c.command.end()}, settings);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.standardOutput, c.printed(folder.path()));
  EXPECT_EQ(result.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunProgramStart,
    testing::Values(StartCase{"InputFromAFile",
                              {"/bin/sh", "-c", "cat"},
                              [](platform::RunSettings& settings, const std::filesystem::path& folder) {
                                test_support::writeBytes(folder / "input", "from the file\n");
                                settings.input = folder / "input";
                              },
                              [](const std::filesystem::path&) { return std::string("from the file\n"); }},
                    StartCase{"InAWorkingFolder",
                              {"/bin/sh", "-c", "pwd -P"},
                              [](platform::RunSettings& settings, const std::filesystem::path& folder) {
                                std::filesystem::create_directories(folder / "work");
                                settings.workingFolder = folder / "work";
                              },
                              [](const std::filesystem::path& folder) {
                                // The command pwd -P prints the path with symbolic links resolved,
                                // so the expected path is resolved too; a temporary folder reached
                                // through a link would differ otherwise.
                                return std::filesystem::canonical(folder / "work").string() + "\n";
                              }},
                    StartCase{"WithResourceLimits",
                              {"/bin/sh", "-c", "ulimit -Sn; ulimit -Hn; ulimit -Sv; ulimit -Hv"},
                              [](platform::RunSettings& settings, const std::filesystem::path&) {
                                // The limit is given in bytes and ulimit -v prints units of 1024
                                // bytes: 1073741824 / 1024 = 1048576. Soft and hard limits are
                                // printed separately, so each number is expected twice.
                                settings.limits = {.addressSpace = std::uint64_t{1} << 30U, .openFiles = 64};
                              },
                              [](const std::filesystem::path&) { return std::string("64\n64\n1048576\n1048576\n"); }},
                    // SIGUSR1 (10) and SIGALRM (14) blocked, SIGHUP (1) and SIGPIPE (13)
                    // ignored. Not a shell, which unblocks every signal as it starts.
                    StartCase{"WithSignalsBlockedAndIgnored",
                              {"/bin/grep", "-E", "^Sig(Blk|Ign)", "/proc/self/status"},
                              [](platform::RunSettings& settings, const std::filesystem::path&) {
                                settings.blockedSignals = {SIGUSR1, SIGALRM};
                                settings.ignoredSignals = std::vector<int>{SIGHUP, SIGPIPE};
                              },
                              [](const std::filesystem::path&) {
                                // Signal n is bit n - 1 of the mask: 10 and 14 give 0x200 + 0x2000
                                // = 0x2200, 1 and 13 give 0x1 + 0x1000 = 0x1001. As the whole mask
                                // is compared, a signal that the test runner itself blocks or
                                // ignores must not reach the program.
                                return std::string("SigBlk:\t0000000000002200\nSigIgn:\t0000000000001001\n");
                              },
                              true}),
    [](const testing::TestParamInfo<StartCase>& tested) { return tested.param.name; });

// Run from a forked caller that first becomes what the case needs: what the
// program printed, or the reason it could not start.
std::string runFromFork(const std::function<void()>& becomeCaller, const platform::RunSettings& settings,
                        const std::string& script) {
  // The child's answer comes back through this pipe, since nothing it changes in its own memory is
  // seen by the parent.
  std::array<int, 2> answer{};
  if (::pipe(answer.data()) != 0) return "no pipe";
  const pid_t caller = ::fork();
  if (caller == 0) {
    ::close(answer[0]);
    // Runs in the child alone, so an account or group given up here is not lost to the test
    // process.
    becomeCaller();
    std::string told;
    try {
      told = platform::runProgram("/bin/sh", {"-c", script}, settings).standardOutput;
    } catch (const platform::Exception& e) {
      told = "refused: " + e.reason();
    }
    static_cast<void>(::write(answer[1], told.data(), told.size()));
    ::_exit(0);
  }
  ::close(answer[1]);
  std::string told;
  std::array<char, 256> buffer{};
  // Reads until the child's exit closes the last write end. The parent must have closed its own
  // copy by now, or read would wait forever. Reading comes before waitpid so that an answer larger
  // than the pipe holds cannot block the child.
  for (ssize_t count = 0; (count = ::read(answer[0], buffer.data(), buffer.size())) > 0;) {
    told.append(buffer.data(), static_cast<std::size_t>(count));
  }
  ::close(answer[0]);
  ::waitpid(caller, nullptr, 0);
  return told;
}

constexpr unsigned kNobody = 65534;

// A root caller's program runs as the account alone, without the caller's
// supplementary groups; any other caller is refused, saying why.
TEST(RunProgram, RunsAsAnotherAccountOnlyForRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "taking another account needs root";
  const std::array<gid_t, 2> supplementary{4, 27};
  // The command id -G lists all groups of the process, so groups 4 and 27 would show up in the
  // third line if they were passed on.
  const std::string asNobody = runFromFork(
      [&] { ::setgroups(supplementary.size(), supplementary.data()); },
      {.streams = platform::Streams::captured, .account = platform::Account{.user = kNobody, .group = kNobody}},
      "id -u; id -g; id -G");
  EXPECT_EQ(asNobody, "65534\n65534\n65534\n");
  const std::string asRootFromNobody = runFromFork(
      [] {
        ::setgroups(0, nullptr);
        // The user changes last: once root is given up, the process may no longer change its
        // groups.
        static_cast<void>(::setgid(kNobody));
        static_cast<void>(::setuid(kNobody));
      },
      {.streams = platform::Streams::captured, .account = platform::Account{.user = 0, .group = 0}}, "id -u");
  EXPECT_EQ(asRootFromNobody, "refused: cannot run it as user 0 and group 0: Operation not permitted");
}

// A program its caller waits for itself: it runs until signalled, and one
// left running ends when its StartedProgram goes.
TEST(StartedProgram, RunsUntilSignalledAndEndsWhenItGoes) {
  const test_support::TemporaryFolder folder("run_program_test");
  const platform::RunSettings settings{.output = folder.path() / "output"};
  {
    platform::StartedProgram program =
        platform::startProgram("/bin/sh", {"-c", "trap 'exit 9' USR1; while :; do sleep 0.02; done"}, settings);
    // An empty result means the program is still running. The 200 ms also give the shell time to
    // set its trap; SIGUSR1 would end it by default if it came sooner.
    EXPECT_EQ(program.wait(200ms), std::nullopt);
    EXPECT_TRUE(isRunning(program.id()));
    program.signal(SIGUSR1);
    EXPECT_EQ(program.wait(10s), 9);
  }
  // Declared outside the block so that the ID is still known after its StartedProgram has gone.
  pid_t left = 0;
  {
    const platform::StartedProgram program = platform::startProgram("/bin/sleep", {"30"}, settings);
    left = program.id();
    ASSERT_TRUE(isRunning(left));
  }
  // Asked once, without the polling of endsSoon: the program must already have ended when the
  // destructor returns.
  EXPECT_FALSE(isRunning(left));
}

}  // namespace
