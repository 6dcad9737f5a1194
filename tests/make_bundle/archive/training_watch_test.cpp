#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "jdks.hpp"
#include "support.hpp"
#include "support/text.hpp"
#include "tool_support.hpp"

namespace e2e {
namespace {

const fs::path kTool = MAKE_BUNDLE_BINARY;

// A trainee bundle made with a training run on a display of its own, the
// JDKs its java_home sees in folder/jvm.
class TrainingWatch : public testing::Test {
 protected:
  TrainingWatch() {
    fs::create_directories(home());
    scannedJdks(temp.path());
  }

  [[nodiscard]] fs::path home() const { return temp.path() / "home"; }
  [[nodiscard]] fs::path app() const { return temp.path() / "Trainee.app"; }
  [[nodiscard]] fs::path entry() const { return temp.path() / "trainee.desktop"; }

  [[nodiscard]] RunOptions options() const {
    RunOptions options;
    options.env.emplace("HOME", home().string());
    options.env.emplace("JAVA_HOME_SCAN_DIRS", (temp.path() / "jvm").string());
    options.timeoutSeconds = 180;
    return options;
  }

  RunResult make(const std::vector<std::string>& more) {
    std::vector<std::string> arguments{"--main-jar", javaFixture("trainee.jar").string(), "--archive", "-o",
                                       app().string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    RunOptions make = options();
    make.env.emplace("DISPLAY", display.name());
    make.arguments = arguments;
    return run(kTool, make);
  }

  // Whether a launch that loads the class reads it from the archive.
  bool archived(const std::string& start, const std::string& className) {
    RunOptions launch = options();
    launch.arguments = {start};
    launch.env.emplace("JAVA_TOOL_OPTIONS", "-Xlog:class+load");
    const auto launched = run(app() / "Contents/MacOS/launcher", launch);
    EXPECT_EQ(launched.status, 0) << launched.err;
    return launched.out.find(className + " source: shared objects file") != std::string::npos;
  }

  TemporaryFolder temp;
  VirtualDisplay display;
};

// A training run given a document goes on until a window's title names it
// and the classes have been quiet since, where the quiet after the first
// window would end it before the document opened; an argument that names
// no file is no document.
struct DocumentCase {
  const char* name;
  bool documentExists;
  bool documentArchived;
};
void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class TrainingDocument : public TrainingWatch, public testing::WithParamInterface<DocumentCase> {};

TEST_P(TrainingDocument, LastsUntilTheTitleNamesTheDocument) {
  const fs::path document = temp.path() / "notes.txt";
  if (GetParam().documentExists) writeBytes(document, "notes\n");
  const auto made = make({"--archive-argument", "document", "--archive-argument", document.string()});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  EXPECT_EQ(archived("document-now", "trainee.Trainee$Document"), GetParam().documentArchived);
}

INSTANTIATE_TEST_SUITE_P(Table, TrainingDocument,
                         testing::Values(DocumentCase{"WaitsForTheDocument", true, true},
                                         DocumentCase{"SettlesAfterTheWindowWithoutOne", false, false}),
                         [](const auto& p) { return p.param.name; });

// StartupWMClass names the class of the window the training run showed,
// which AWT takes from the thread that started the toolkit (an OSGi
// framework's, not the main class's); --window-class names another, and
// the tool warns when the window's differs.
struct WindowClassCase {
  const char* name;
  const char* start;
  std::vector<std::string> options;
  const char* windowClass;
  const char* out;  // a line of standard output, if any
  const char* err;
};
void PrintTo(const WindowClassCase& c, std::ostream* os) { *os << c.name; }

class TrainingWindowClass : public TrainingWatch, public testing::WithParamInterface<WindowClassCase> {};

TEST_P(TrainingWindowClass, NamesTheDesktopEntrysWindowClass) {
  const WindowClassCase& c = GetParam();
  std::vector<std::string> arguments{"--archive-argument", c.start, "--desktop-entry", entry().string()};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  const auto made = make(arguments);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, c.err);
  if (*c.out != '\0') {
    EXPECT_NE(made.out.find(std::string(c.out) + "\n"), std::string::npos) << made.out;
  }
  const std::string text = readFile(entry());
  EXPECT_NE(text.find("\nStartupWMClass=" + std::string(c.windowClass) + "\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("StartupWMClass="), text.rfind("StartupWMClass=")) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrainingWindowClass,
    testing::Values(WindowClassCase{"TakesTheClassOfTheTrainingWindow",
                                    "worker-window",
                                    {},
                                    "trainee-Trainee$Worker",
                                    "make-bundle: the desktop entry's StartupWMClass is trainee-Trainee$Worker, the "
                                    "class of the training run's window (--window-class names another)",
                                    ""},
                    WindowClassCase{"KeepsTheMainClassesThatTheWindowHas", "window", {}, "trainee-Trainee", "", ""},
                    WindowClassCase{"KeepsTheOneGivenThatTheWindowHas",
                                    "worker-window",
                                    {"--window-class", "trainee-Trainee$Worker"},
                                    "trainee-Trainee$Worker",
                                    "",
                                    ""},
                    WindowClassCase{"KeepsTheOneGivenAndWarnsOfTheWindows",
                                    "worker-window",
                                    {"--window-class", "Knopflerfish Ω"},
                                    "Knopflerfish Ω",
                                    "",
                                    "make-bundle: warning: the training run's window has the class "
                                    "trainee-Trainee$Worker, not the --window-class Knopflerfish Ω that the desktop "
                                    "entry names: the desktop will not group the application's windows with the "
                                    "entry\n"}),
    [](const auto& p) { return p.param.name; });

// "17 or later" starts on the newest installed runtime, and trains there; an
// application that fails on it but runs on the oldest one allowed is told
// of, with the ceiling that keeps the bundle on what it runs on.
struct RuntimeCase {
  const char* name;
  std::vector<std::string> options;
  int status;
  const char* out;  // a regular expression for the line saying where the bundle starts; NEWEST and OLDEST the JDKs
  const char* err;  // likewise, for the tool's standard error
};
void PrintTo(const RuntimeCase& c, std::ostream* os) { *os << c.name; }

class TrainingRuntime : public TrainingWatch, public testing::WithParamInterface<RuntimeCase> {};

std::string substitutedJdks(std::string text, const fs::path& newest, const fs::path& oldest) {
  const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return test_support::substituted(std::move(text),
                                   {{"NEWEST", std::regex_replace(newest.string(), special, R"(\$&)")},
                                    {"OLDEST", std::regex_replace(oldest.string(), special, R"(\$&)")}});
}

TEST_P(TrainingRuntime, SaysWhereTheBundleStartsAndWhereItRuns) {
  const auto newest = aotCacheJdk();
  if (!newest) GTEST_SKIP() << "no JDK of Java 24 or later in /usr/lib/jvm";
  fs::create_directory_symlink(*newest, temp.path() / "jvm/latest");
  std::vector<std::string> arguments{"--archive-argument", "security-manager", "--jvm-version", "17"};
  arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
  const auto made = make(arguments);
  EXPECT_EQ(made.status, GetParam().status) << made.err;
  const fs::path oldest = fs::canonical(jdkHome());
  const std::string line = made.out.substr(0, made.out.find('\n'));
  EXPECT_TRUE(std::regex_match(line, std::regex(substitutedJdks(GetParam().out, fs::canonical(*newest), oldest))))
      << made.out;
  EXPECT_TRUE(std::regex_match(made.err, std::regex(substitutedJdks(GetParam().err, fs::canonical(*newest), oldest))))
      << made.err;
  if (made.status == 0) {
    EXPECT_TRUE(archived("late-now", "trainee.Trainee"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrainingRuntime,
    testing::Values(
        RuntimeCase{"NamesTheCeilingWhereTheOldestRuns",
                    {},
                    1,
                    "make-bundle: the bundle starts here on Java [0-9.]+ in NEWEST, the newest installed of Java 17 "
                    "and later \\(--jvm-max-version names the newest Java it may take\\)",
                    "make-bundle: the training run ended with exit status 1: Exception in thread \"main\" "
                    "java\\.lang\\.UnsupportedOperationException: [^\n]*; that was on Java [0-9.]+ \\(NEWEST\\), "
                    "the newest runtime the bundle allows here, and on Java 17[0-9.]* \\(OLDEST\\), the oldest, the "
                    "application runs: --jvm-max-version 17 keeps the bundle on Java 17 \\(or name the newest Java it "
                    "runs on\\); its output is in [^\n]*/Trainee\\.app\\.training\\.log\n"},
        RuntimeCase{"TrainsBelowTheCeiling",
                    {"--jvm-max-version", "17"},
                    0,
                    "make-bundle: the bundle starts here on Java 17[0-9.]* in OLDEST, the newest installed of Java 17",
                    ""}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace e2e
