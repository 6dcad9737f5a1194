/*
 * Puts the launcher through hostile process conditions: a java_home script that misbehaves, an
 * interrupt in mid-search, standard streams closed at the start and very few file descriptors.
 * Each test prepares the bundle or the script first, starts the launcher with RunOptions, and then
 * judges it from outside by its exit status, its standard error, the files it touched and the
 * processes left running. The tables name their cases, and those names become the test names.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <thread>

#include "hostile_case_fixture.hpp"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Whatever a java_home prints, or however long it takes, the search ends with
// no match, within the tool's 30 s.
struct LocatorCase {
  const char* name;
  std::string script;
};
// GoogleTest finds this overload through the namespace of its argument, so a failure prints the
// case's name instead of the raw bytes of the struct.
void PrintTo(const LocatorCase& c, std::ostream* os) { *os << c.name; }

class BrokenLocator : public HostileCase, public testing::WithParamInterface<LocatorCase> {};

TEST_P(BrokenLocator, MeansNoMatch) {
  searchInstalledJava("#!/bin/sh\n" + GetParam().script);
  RunOptions options;
  // The three limits must stay in this order: 30 s for the tool, 40 s for the expectation below,
  // 50 s for the run. A search that is merely too slow then fails the time check before the run's
  // own limit is reached.
  options.timeoutSeconds = 50;
  const auto started = Clock::now();
  const auto result = launch({}, options);
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(40));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "JRExLoadFullError\n");
}

// The doubled backslashes leave the octal escapes to the shell's printf, so the launcher reads the
// bytes 0xFF and 0xFE, then "-11/", a null byte and a newline.
INSTANTIATE_TEST_SUITE_P(Table, BrokenLocator,
                         testing::Values(LocatorCase{"BinaryGarbage", "head -c 4096 /dev/urandom\n"},
                                         LocatorCase{"GarbageWithASlash", "printf '\\377\\376-11/\\0\\n'\n"},
                                         LocatorCase{"Nothing", ""}, LocatorCase{"NothingAndAFailure", "exit 3\n"},
                                         LocatorCase{"KilledBySignal", "kill -KILL $$\n"},
                                         LocatorCase{"NeverEnds", "exec sleep 300\n"}),
                         [](const auto& p) { return p.param.name; });

// Signal 0 delivers nothing and only checks the process. Any error but ESRCH, such as EPERM, means
// that it exists; one that has ended but is not yet reaped counts as existing too.
bool processExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// Ctrl-C at a terminal signals the job's whole process group: the launcher,
// the java_home it waits for and that one's children all end.
TEST_F(HostileCase, InterruptDuringTheSearchEndsEverything) {
  const fs::path locatorPid = temp.path() / "locator.pid";
  const fs::path childPid = temp.path() / "child.pid";
  // The single quotes keep the outer shell from expanding the second $$, so the inner shell writes
  // its own number. Its exec then lets sleep run under that same number, which makes childPid name
  // the process that has to die.
  searchInstalledJava("#!/bin/sh\necho $$ > '" + locatorPid.string() + "'\nsh -c 'echo $$ > \"" + childPid.string() +
                      "\"; exec sleep 300'\n");
  std::promise<int> launcherPid;
  RunOptions options;
  options.ownProcessGroup = true;
  options.timeoutSeconds = 40;
  options.started = [&](int pid) { launcherPid.set_value(pid); };
  // launch returns only when the launcher has ended, so it runs on a second thread while this one
  // waits for the processes and sends the signal.
  auto launched = std::async(std::launch::async, [&] { return launch({}, options); });
  const pid_t group = launcherPid.get_future().get();

  const auto deadline = Clock::now() + std::chrono::seconds(20);
  // The shell's redirection creates the file before echo fills it, so existence alone is not
  // enough. The locator writes its number before it starts the child, so once this file has
  // content the other one does too.
  while (!(fs::exists(childPid) && !readFile(childPid).empty()) && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(fs::exists(childPid)) << "the locator's child never started";
  const pid_t locator = std::stoi(readFile(locatorPid));
  const pid_t child = std::stoi(readFile(childPid));
  // A negative number addresses the process group, whose number is the launcher's pid because the
  // launcher leads a group of its own. The test itself is outside that group.
  ASSERT_EQ(::kill(-group, SIGINT), 0);

  ASSERT_EQ(launched.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // Death by signal appears as in a shell: SIGINT is 2, so the status is 130.
  EXPECT_EQ(launched.get().status, 128 + SIGINT);
  // The launcher's end does not prove that the others have ended and been reaped, so they get up
  // to 5 s more.
  const auto gone = Clock::now() + std::chrono::seconds(5);
  while ((processExists(locator) || processExists(child)) && Clock::now() < gone) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(processExists(locator));
  EXPECT_FALSE(processExists(child));
  ::kill(child, SIGKILL);
}

// Started with 0, 1 and 2 closed, the launcher's first files take those
// numbers; nothing it prints may land in them.
struct ClosedCase {
  const char* name;
  bool fails;
  std::vector<int> closed;
};
void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

class ClosedStreams : public HostileCase, public testing::WithParamInterface<ClosedCase> {};

TEST_P(ClosedStreams, WriteIntoNoFile) {
  if (GetParam().fails) bundle.set("JVMRuntime", PlistValue::str("missing"));
  bundle.set("CFBundleIdentifier", PlistValue::str("alpha.beta.Gamma"))
      .set("JVMDefaultOptions", PlistValue::dict({{"a", PlistValue::str("-Da=bundle")}}))
      .writeInfo();
  bundle.writeFile("Contents/Resources/en.lproj/Localizable.strings", "\"JRELoadError\" = \"Demo cannot start.\";\n");
  fs::create_directories(home() / ".java/.userPrefs/alpha/beta/Gamma/JVMOptions");
  // The user's value for "a" differs from the bundle's default, so finding -Da=user in the launch
  // vector shows that this file was still read correctly with the streams closed.
  std::ofstream(home() / ".java/.userPrefs/alpha/beta/Gamma/JVMOptions/prefs.xml")
      << "<map><entry key=\"a\" value=\"-Da=user\"/></map>\n";
  // The snapshots must follow the last file written above and precede the launch; otherwise the
  // test's own setup would count as a change.
  const auto bundleFiles = snapshot(bundle.path());
  const auto homeFiles = snapshot(home());

  RunOptions options;
  options.closedStreams = GetParam().closed;
  const auto result = launchRecorded({"--verbose"}, options);
  EXPECT_EQ(result.status, GetParam().fails ? 1 : 0);
  EXPECT_EQ(snapshot(bundle.path()), bundleFiles);
  EXPECT_EQ(snapshot(home()), homeFiles);
  if (!GetParam().fails) {
    const auto argv = launchVector();
    EXPECT_NE(std::find(argv.begin(), argv.end(), "-Da=user"), argv.end());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ClosedStreams,
                         testing::Values(ClosedCase{"AllThreeLaunch", false, {0, 1, 2}},
                                         ClosedCase{"AllThreeFail", true, {0, 1, 2}},
                                         ClosedCase{"OutputAndErrorFail", true, {1, 2}},
                                         ClosedCase{"ErrorOnlyFail", true, {2}}),
                         [](const auto& p) { return p.param.name; });

// Too few file descriptors to run java_home: the alert names that cause
// rather than claiming that no Java matches. Fewer than 6 leave too few for
// the sanitizers' own checks in an instrumented launcher.
class FewDescriptors : public HostileCase, public testing::WithParamInterface<unsigned long> {};

TEST_P(FewDescriptors, ForTheSearchSaySo) {
  searchInstalledJava("#!/bin/sh\necho /opt/jdk-11/\n");
  RunOptions options;
  options.limits = {.openFiles = GetParam()};
  const auto result = launch({}, options);
  EXPECT_EQ(result.status, 1);
  // Only the start and the end of the message are fixed; the text between them may differ from one
  // limit to another.
  EXPECT_TRUE(result.err.starts_with("The search for a Java runtime failed: ")) << result.err;
  EXPECT_TRUE(result.err.ends_with(" failed: Too many open files\n")) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Table, FewDescriptors, testing::Values(6UL, 7UL, 8UL),
                         [](const auto& p) { return "Limit" + std::to_string(p.param); });

}  // namespace
}  // namespace e2e
