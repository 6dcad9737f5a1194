#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "make_bundle_fixture.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Whether the condition holds within the time, asked every millisecond.
bool within(std::chrono::milliseconds time, const std::function<bool()>& condition) {
  for (const auto until = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < until;) {
    if (condition()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return condition();
}

// A folder for the bundles, a home for the user, and the machine's JDK where
// the bundle's java_home scans for installed ones.
class OutputSafety : public testing::Test {
 protected:
  OutputSafety() {
    fs::create_directories(out());
    fs::create_directories(temp.path() / "home");
    fs::create_directories(temp.path() / "tmp");
    scannedJdks(temp.path());
  }

  [[nodiscard]] fs::path out() const { return temp.path() / "out"; }
  [[nodiscard]] fs::path app() const { return out() / "Probe.app"; }
  [[nodiscard]] fs::path applications() const { return temp.path() / "home/.local/share/applications"; }

  [[nodiscard]] std::map<std::string, std::optional<std::string>> environment() const {
    return {{"HOME", (temp.path() / "home").string()},
            {"XDG_DATA_HOME", std::nullopt},
            {"TMPDIR", (temp.path() / "tmp").string()},
            {"JAVA_HOME_SCAN_DIRS", (temp.path() / "jvm").string()}};
  }

  RunResult make(const std::vector<std::string>& arguments, const Environment& env = {}) {
    RunOptions options;
    options.arguments = arguments;
    options.env = environment();
    for (const auto& [name, value] : env) options.env[name] = value;
    return run(kTool, options);
  }

  std::unique_ptr<Process> start(const std::vector<std::string>& arguments, const std::string& logName = "tool.log",
                                 const std::map<std::string, std::optional<std::string>>& env = {}) {
    auto variables = environment();
    for (const auto& [name, value] : env) variables[name] = value;
    return startTool(arguments, temp.path() / logName, variables);
  }

  // The arguments that make Probe.app, its one argument being argument.
  [[nodiscard]] std::vector<std::string> probeBundle(const std::string& argument) const {
    return {"--quiet",    "--main-class", "probe.Probe",
            "--argument", argument,       "--force",
            "-o",         app().string(), javaFixture("probe.jar").string()};
  }

  // Whether the bundle's argument is the one given.
  [[nodiscard]] bool madeWith(const std::string& argument) const {
    return readFile(app() / "Contents/Info.plist").find("<string>" + argument + "</string>") != std::string::npos;
  }

  // Whether the training run of the tool's --archive runs the probe.
  bool trainingUnderway() {
    return within(60s, [&] {
      for (const auto& name : entries(out())) {
        const fs::path output = out() / name / "training.txt";
        if (name.starts_with(".Probe.app.") && fs::exists(output) &&
            readFile(output).find("arg:--wait\n") != std::string::npos) {
          return true;
        }
      }
      return false;
    });
  }

  // A program the tool left running would outlive the test otherwise.
  ~OutputSafety() override {
    for (const auto& program : programsNaming(out())) ::kill(program.first, SIGKILL);
  }

  TemporaryFolder temp;
};

// What the tool is doing when it is killed.
enum class Moment {
  jlinkWrites,   // a stand-in jlink writes into the bundle until stopped
  jlinkStrips,   // the real jlink strips the runtime's libraries
  trainingRun,   // the training run of --archive waits until it is ended
  randomMoment,  // any moment of the run, up to the latest given
};

struct KillCase {
  const char* name;
  std::vector<std::string> arguments;  // {jdk} and {jlinkjdk} stand for JDKs
  Moment moment;
  std::chrono::milliseconds latest{0};  // of a random moment
  int rounds = 1;
  std::map<std::string, std::optional<std::string>> env;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KilledOutright : public OutputSafety, public testing::WithParamInterface<KillCase> {
 protected:
  bool jlinkUnderway() {
    return within(60s, [&] {
      for (const auto& name : entries(out())) {
        if (name.starts_with(".Probe.app.") && fs::exists(out() / name / "Contents/PlugIns/runtime/Contents/Home")) {
          return true;
        }
      }
      return false;
    });
  }

  // jlink's working copies of the libraries it strips, which the JVM puts in
  // /tmp unless told otherwise.
  static std::set<std::string> strippedInTmp() {
    std::set<std::string> names;
    for (const auto& name : entries("/tmp")) {
      if (name.starts_with("strip-native-debug-symbols")) names.insert(name);
    }
    return names;
  }

  // Whether jlink has begun stripping, in /tmp or in the staging folder.
  bool jlinkStripping(const std::set<std::string>& before) {
    return within(120s, [&] {
      if (strippedInTmp() != before) return true;
      for (const auto& name : entries(out())) {
        const fs::path work = out() / name / "Contents/PlugIns/runtime/Contents/Home.jlink";
        if (name.starts_with(".Probe.app.") && fs::is_directory(work) && !entries(work).empty()) return true;
      }
      return false;
    });
  }
};

// SIGKILL cannot be caught: the programs the tool started end with it, the
// destination holds the old bundle or a complete new one, and the next run
// removes what the killed one left and says so.
TEST_P(KilledOutright, TakesItsProgramsAlongAndTheNextRunClearsWhatItLeft) {
  const KillCase& c = GetParam();
  if (c.arguments.front() == "--jlink" && !fs::exists(jdkHome() / "jmods")) {
    GTEST_SKIP() << "the JDK " << jdkHome() << " has no jmods for jlink";
  }
  const std::vector<std::string> entry{"--desktop-entry", (out() / "probe.desktop").string()};
  auto before = probeBundle("old");
  before.insert(before.end(), entry.begin(), entry.end());
  const auto made = make(before);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string oldInfo = readFile(app() / "Contents/Info.plist");

  std::vector<std::string> arguments = probeBundle("new");
  arguments.insert(arguments.end(), entry.begin(), entry.end());
  for (std::string argument : c.arguments) {
    if (argument == "{jdk}") argument = jdkHome().string();
    if (argument == "{jlinkjdk}") argument = standInJdk(temp.path()).string();
    arguments.push_back(argument);
  }
  const auto strippedBefore = strippedInTmp();
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < c.rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto tool = start(arguments, "tool.log", c.env);
    if (c.moment == Moment::jlinkWrites) {
      ASSERT_TRUE(jlinkUnderway());
    } else if (c.moment == Moment::jlinkStrips) {
      ASSERT_TRUE(jlinkStripping(strippedBefore));
    } else if (c.moment == Moment::trainingRun) {
      ASSERT_TRUE(trainingUnderway());
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(
          std::uniform_int_distribution<std::chrono::milliseconds::rep>(0, c.latest.count())(random)));
    }
    tool->signal(SIGKILL);
    const int status = tool->wait();
    EXPECT_TRUE(status == 128 + SIGKILL || status == 0) << status << ": " << tool->output();

    EXPECT_TRUE(within(5s, [&] { return programsNaming(out()).empty(); }));
    EXPECT_EQ(programsNaming(out()), (std::map<pid_t, std::string>{}));
    EXPECT_TRUE(fs::is_regular_file(app() / "Contents/MacOS/launcher"));
    EXPECT_TRUE(readFile(app() / "Contents/Info.plist") == oldInfo || madeWith("new"));

    std::string removed;
    for (const auto& name : entries(out())) {
      if (name.starts_with(".") && !name.ends_with(".lock")) {
        removed += "make-bundle: removed " + (out() / name).string() + ", left by an earlier run that was killed\n";
      }
    }
    const auto next = make(before);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.err, removed);
    EXPECT_EQ(entries(out()), (std::vector<std::string>{"Probe.app", "probe.desktop"}));
    EXPECT_EQ(readFile(app() / "Contents/Info.plist"), oldInfo);
    EXPECT_EQ(strippedInTmp(), strippedBefore);
  }
}

// Runs that start a Java runtime turn off its performance data, whose file a
// killed runtime would leave in /tmp.
INSTANTIATE_TEST_SUITE_P(
    Table, KilledOutright,
    testing::Values(
        KillCase{"WhileJlinkWrites",
                 {"--jlink", "--jdk", "{jlinkjdk}", "--add-modules", "java.base"},
                 Moment::jlinkWrites,
                 0ms,
                 1,
                 {}},
        KillCase{
            "DuringTheTrainingRun",
            {"--archive", "--archive-argument", "--wait", "--archive-time", "600", "--jvm-option", "-XX:-UsePerfData"},
            Moment::trainingRun,
            0ms,
            1,
            {}},
        KillCase{"AtRandomMomentsOfARuntimeCopy", {"--runtime-copy", "{jdk}"}, Moment::randomMoment, 600ms, 4, {}},
        KillCase{"AtRandomMomentsOfAnArchivedRun",
                 {"--archive", "--archive-argument", "--wait", "--jvm-option", "-XX:-UsePerfData"},
                 Moment::randomMoment,
                 7000ms,
                 3,
                 {}},
        KillCase{"WhileARealJlinkStrips",
                 {"--jlink", "--jdk", "{jdk}", "--add-modules", "java.base"},
                 Moment::jlinkStrips,
                 0ms,
                 1,
                 {{"JAVA_TOOL_OPTIONS", "-XX:-UsePerfData"}}},
        KillCase{"AtRandomMomentsOfARealJlink",
                 {"--jlink", "--jdk", "{jdk}", "--add-modules", "java.base"},
                 Moment::randomMoment,
                 14000ms,
                 2,
                 {{"JAVA_TOOL_OPTIONS", "-XX:-UsePerfData"}}}),
    [](const auto& p) { return p.param.name; });

// Only what a run of the tool made goes as a leftover: hidden entries of the
// user's own beside the bundle, its desktop entry and its package stay.
TEST_F(OutputSafety, HiddenEntriesOfTheUsersOwnStay) {
  const std::vector<std::string> own{".Probe.app.backup", ".Probe.app.XYZ123", ".probe.desktop.backup",
                                     ".probe.desktop.make-bundle-", ".Probe.app.make-bundle-1234567"};
  for (const auto& name : own) writeBytes(out() / name / "notes.txt", "mine\n");
  writeBytes(out() / ".Probe.app.make-bundle-Ab12Cd/Contents/Info.plist", "left by a killed run\n");
  auto arguments = probeBundle("new");
  arguments.insert(arguments.end(), {"--desktop-entry", (out() / "probe.desktop").string()});
  const auto made = make(arguments);
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "make-bundle: removed " + (out() / ".Probe.app.make-bundle-Ab12Cd").string() +
                          ", left by an earlier run that was killed\n");
  std::vector<std::string> expected(own.begin(), own.end());
  expected.insert(expected.end(), {"Probe.app", "probe.desktop"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(out()), expected);
  for (const auto& name : own) EXPECT_EQ(readFile(out() / name / "notes.txt"), "mine\n") << name;
}

// The first run's rollback would otherwise remove what the second one made.
TEST_F(OutputSafety, ASecondRunOnTheSameOutputIsRefusedWhileTheFirstRuns) {
  auto first =
      start({"--main-class", "probe.Probe", "--archive", "--archive-argument", "--wait", "--archive-time", "600",
             "--jvm-option", "-XX:-UsePerfData", "-o", app().string(), javaFixture("probe.jar").string()});
  ASSERT_TRUE(trainingUnderway());
  const auto second = make(probeBundle("second"));
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.err, "make-bundle: " + app().string() + " is being made by another run of make-bundle\n");
  first->signal(SIGINT);
  EXPECT_EQ(first->wait(), 128 + SIGINT);
  EXPECT_EQ(entries(out()), std::vector<std::string>{});
}

TEST_F(OutputSafety, RunsStartedTogetherNeverUndoEachOther) {
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto one = start(probeBundle("one"), "one.log");
    auto two = start(probeBundle("two"), "two.log");
    const std::vector<std::pair<int, std::string>> runs{{one->wait(), one->output()}, {two->wait(), two->output()}};
    const std::string refused = "make-bundle: " + app().string() + " is being made by another run of make-bundle\n";
    for (const auto& [status, output] : runs) {
      EXPECT_TRUE((status == 0 && output.empty()) || (status == 1 && output == refused)) << status << ": " << output;
    }
    ASSERT_TRUE(runs[0].first == 0 || runs[1].first == 0);
    // The bundle of the run that said 0; either, when both did, one after the other.
    EXPECT_TRUE((runs[0].first == 0 && madeWith("one")) || (runs[1].first == 0 && madeWith("two")));
    EXPECT_EQ(entries(out()), std::vector<std::string>{"Probe.app"});
  }
}

// Exit status 1 means the old state is back, even when the last step fails:
// here no bundle.
TEST_F(OutputSafety, AnEntryThatCannotBePlacedTakesTheBundleBack) {
  const fs::path entry = out() / "probe.desktop";
  // Training for 20 s leaves time for the user's own entry to appear.
  auto tool = start({"--quiet", "--main-class", "probe.Probe", "--archive", "--archive-argument", "--wait",
                     "--archive-time", "20", "--jvm-option", "-XX:-UsePerfData", "--desktop-entry", entry.string(),
                     "-o", app().string(), javaFixture("probe.jar").string()});
  ASSERT_TRUE(trainingUnderway());
  writeBytes(entry, "the user's own\n");
  EXPECT_EQ(tool->wait(), 1);
  EXPECT_EQ(tool->output(), "make-bundle: " + entry.string() + " exists; --force replaces it\n");
  EXPECT_EQ(entries(out()), std::vector<std::string>{"probe.desktop"});
  EXPECT_EQ(readFile(entry), "the user's own\n");
}

// The MIME package goes into place before the entry that names its types,
// and goes with it.
TEST_F(OutputSafety, AnEntryThatCannotBePlacedTakesTheMimePackageBack) {
  const fs::path entry = applications() / "com.example.Probe.desktop";
  auto tool =
      start({"--quiet", "--main-class", "probe.Probe", "--archive", "--archive-argument", "--wait", "--archive-time",
             "20", "--jvm-option", "-XX:-UsePerfData", "--identifier", "com.example.Probe", "--install",
             "--document-type", "Circuit:circ", "-o", app().string(), javaFixture("probe.jar").string()});
  ASSERT_TRUE(trainingUnderway());
  writeBytes(entry, "the user's own\n");
  EXPECT_EQ(tool->wait(), 1);
  EXPECT_EQ(tool->output(), "make-bundle: " + entry.string() + " exists; --force replaces it\n");
  EXPECT_EQ(entries(temp.path() / "home/.local/share/mime/packages"), std::vector<std::string>{});
  EXPECT_EQ(entries(applications()), std::vector<std::string>{"com.example.Probe.desktop"});
  EXPECT_EQ(readFile(entry), "the user's own\n");
  EXPECT_EQ(entries(out()), std::vector<std::string>{});
}

// A link to a bundle is a bundle to replace: the link goes, and the bundle
// it led to stays as it was.
TEST_F(OutputSafety, ForceThroughALinkReplacesTheLinkAndLeavesItsBundle) {
  const fs::path real = out() / "Real.app";
  ASSERT_EQ(make({"--main-class", "probe.Probe", "-o", real.string(), javaFixture("probe.jar").string()}).status, 0);
  const auto before = folderTree(real);
  fs::create_directory_symlink("Real.app", app());
  const auto made = make(probeBundle("new"));
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_FALSE(fs::is_symlink(app()));
  EXPECT_TRUE(madeWith("new"));
  EXPECT_EQ(folderTree(real), before);
  EXPECT_EQ(entries(out()), (std::vector<std::string>{"Probe.app", "Real.app"}));
}

class Refused : public OutputSafety, public testing::WithParamInterface<RefusedCase> {};

// Refused before anything is written: nothing under the folder changes, and
// nothing reaches the desktop's menu.
TEST_P(Refused, WithOneClearMessageAndNothingChanged) {
  writeBytes(out() / "Precious.app/docs/thesis.txt", "years of work\n");
  writeBytes(out() / "File.app", "a file\n");
  writeBytes(out() / "runtime/lib/libjli.so", "");
  fs::create_directory_symlink(out() / "runtime", out() / "runtime-link");
  fs::create_directories(out() / "x:y");
  writeBytes(out() / "Folder.desktop/keep.txt", "kept\n");
  writeBytes(out() / "DE.app/Contents/Info.plist", "old\n");
  // A user's own hidden copy, and what a killed run left: a refused run
  // removes neither.
  writeBytes(out() / ".Precious.app.backup/notes.txt", "mine\n");
  writeBytes(out() / ".Precious.app.make-bundle-AbC123/Contents/Info.plist", "left\n");
  fs::create_directory_symlink(out() / "DE.app", out() / "DE-link");
  expectRefused(GetParam(), {.make = [this](const auto& arguments, const auto& env) { return make(arguments, env); },
                             .names = {{"{out}", out().string()}, {"{jar}", javaFixture("probe.jar").string()}},
                             .leading = {"--main-class", "probe.Probe"},
                             .trailing = {"{jar}"},
                             .unchanged = {out(), applications()}});
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refused,
    testing::Values(
        RefusedCase{"ForceOnAFolderThatIsNoBundle",
                    {"--force", "-o", "{out}/Precious.app"},
                    1,
                    "{out}/Precious.app is not a bundle (a folder with Contents/Info.plist); --force replaces only a "
                    "bundle"},
        RefusedCase{"ForceOnAFile",
                    {"--force", "-o", "{out}/File.app"},
                    1,
                    "{out}/File.app is not a bundle (a folder with Contents/Info.plist); --force replaces only a "
                    "bundle"},
        RefusedCase{"ColonInTheBundlesName",
                    {"--install", "--identifier", "com.example.Colon", "-o", "{out}/A:B.app"},
                    1,
                    "{out}/A:B.app holds ':', and a bundle cannot start from such a path"},
        RefusedCase{"ColonInAFolderAboveTheBundle",
                    {"-o", "{out}/x:y/Probe.app"},
                    1,
                    "{out}/x:y/Probe.app holds ':', and a bundle cannot start from such a path"},
        RefusedCase{"OutputInsideTheCopiedRuntime",
                    {"--runtime-copy", "{out}/runtime", "-o", "{out}/runtime/X.app"},
                    1,
                    "{out}/runtime/X.app is inside the runtime {out}/runtime that the bundle copies"},
        RefusedCase{"OutputInsideTheCopiedRuntimeThroughALink",
                    {"--runtime-copy", "{out}/runtime-link", "-o", "{out}/runtime/X.app"},
                    1,
                    "{out}/runtime/X.app is inside the runtime {out}/runtime-link that the bundle copies"},
        RefusedCase{"DesktopEntryInsideTheBundleItReplaces",
                    {"--force", "-o", "{out}/DE.app", "--desktop-entry", "{out}/DE.app/DE.desktop"},
                    1,
                    "the desktop entry {out}/DE.app/DE.desktop is inside the bundle"},
        RefusedCase{"PackageFolderAtTheBundlesPlace",
                    {"--identifier", "com.example.Probe", "--package", "deb", "--maintainer", "Jane <jane@example.com>",
                     "--package-dir", "{out}/X.app", "-o", "{out}/X.app"},
                    1,
                    "--package-dir {out}/X.app is the bundle's own path; give a folder outside the bundle"},
        RefusedCase{"PackageFolderLinkedToTheBundleItReplaces",
                    {"--identifier", "com.example.Probe", "--package", "deb", "--maintainer", "Jane <jane@example.com>",
                     "--package-dir", "{out}/DE-link", "--force", "-o", "{out}/DE.app"},
                    1,
                    "--package-dir {out}/DE-link is the bundle's own path; give a folder outside the bundle"},
        RefusedCase{"PackageFolderInsideTheBundleItReplaces",
                    {"--identifier", "com.example.Probe", "--package", "deb", "--maintainer", "Jane <jane@example.com>",
                     "--package-dir", "{out}/DE.app/Contents/packages", "--force", "-o", "{out}/DE.app"},
                    1,
                    "--package-dir {out}/DE.app/Contents/packages is inside the bundle {out}/DE.app; give a folder "
                    "outside the bundle"},
        RefusedCase{"DesktopEntryThatIsAFolder",
                    {"--force", "-o", "{out}/DE.app", "--desktop-entry", "{out}/Folder.desktop"},
                    1,
                    "{out}/Folder.desktop is a folder, not a desktop entry"}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace e2e
