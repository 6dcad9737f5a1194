// Java desktop applications that Debian ships, made into bundles the way a
// packager would from the files Debian installs, then used as people use
// them: on a desktop (Xvfb and openbox), given a document to open, closed
// from the keyboard. Each application on the installed JDK 17, in a jlink
// image of its own, with a class-data archive and, when the machine has a
// JDK 24 or later, with an AOT cache on it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "support.hpp"
#include "support/text.hpp"
#include "tool_support.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const fs::path kTool = MAKE_BUNDLE_BINARY;

enum class Runtime { installedJdk, jlinkImage, startupArchive, aotCache };

// Activates the first window whose name matches `window` (xdotool --name),
// then presses `key` in it.
struct CloseStep {
  std::string window;
  std::string key;
};

struct Application {
  std::string name;
  std::string package;
  std::vector<fs::path> installed;  // the row skips when one is missing
  // make-bundle's arguments, without the output and runtime; "{home}" and
  // "{tmp}" become the test's own folders.
  std::vector<std::string> arguments;
  std::string neededOption;  // a make-bundle option the row needs; empty: none
  std::string warning;       // make-bundle's warning of the bundle, its one alarming line
  std::string document;      // the file name of the document it opens
  std::function<void(const fs::path&)> writeDocument;
  std::string title;  // a pattern for the name of the window that shows the document
  std::vector<CloseStep> close;
  // The application's own faults that show now and then, whatever starts
  // it: an event-queue exception whose lines name one of these is not
  // taken for the bundle's.
  std::vector<std::string> ownFaults{};
};

// Java takes user.home from the password database, not from HOME: the
// applications keep their settings there, so the bundles point it, and the
// temporary folder, at the test's own folders.
const std::vector<std::string> kOwnFolders = {"--jvm-option", "-Duser.home={home}", "--jvm-option",
                                              "-Djava.io.tmpdir={tmp}"};

std::vector<std::string> withOwnFolders(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kOwnFolders.begin(), kOwnFolders.end());
  return arguments;
}

void writeText(const fs::path& file, const std::string& text) { writeBytes(file, text); }

// A Sweet Home 3D document: a zip archive whose Home.xml entry describes an
// empty home.
void writeHome(const fs::path& file) {
  const fs::path folder = file.parent_path() / "home-entries";
  writeBytes(folder / "Home.xml", "<?xml version='1.0'?>\n<home version='7000' name='room.sh3d' wallHeight='250'/>\n");
  RunOptions options;
  options.arguments = {"--create", "--no-manifest", "--file", file.string(), "-C", folder.string(), "Home.xml"};
  const auto made = run(jdkHome() / "bin/jar", options);
  fs::remove_all(folder);
  ASSERT_EQ(made.status, 0) << made.err;
}

// A Logisim circuit of one AND gate.
void writeCircuit(const fs::path& file) {
  writeText(file,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
            "<project source=\"2.7.1\" version=\"1.0\">\n"
            "  <lib desc=\"#Wiring\" name=\"0\"/>\n"
            "  <lib desc=\"#Gates\" name=\"1\"/>\n"
            "  <main name=\"main\"/>\n"
            "  <circuit name=\"main\">\n"
            "    <a name=\"circuit\" val=\"main\"/>\n"
            "    <comp lib=\"1\" loc=\"(250,150)\" name=\"AND Gate\"/>\n"
            "  </circuit>\n"
            "</project>\n");
}

const std::vector<Application>& applications() {
  static const std::vector<Application> table = {
      // Finds its keymaps, modes, macros and properties in the folder of
      // jedit.jar, as Debian installs them.
      {.name = "jEdit",
       .package = "jedit",
       .installed = {"/usr/share/jedit/jedit.jar", "/usr/share/jedit/modes/catalog"},
       .arguments = withOwnFolders({"--input", "/usr/share/jedit", "--main-jar", "jedit.jar"}),
       .neededOption = "--input",
       .warning = "",
       .document = "notes.txt",
       .writeDocument = [](const fs::path& file) { writeText(file, "Notes, opened from the command line.\n"); },
       .title = "^jEdit - notes\\.txt",
       .close = {{"^jEdit - notes\\.txt", "ctrl+q"}},
       // jEdit fills an HTML pane from outside the event queue at its start;
       // under load the queue lays out Swing's views half made, and a
       // NullPointerException of one view or another ends that layout.
       .ownFaults = {"at java.desktop/javax.swing.JEditorPane.getPreferredSize("}},
      // One jar whose manifest puts Debian's JavaHelp and chooser jars on
      // the class path.
      {.name = "Logisim",
       .package = "logisim",
       .installed = {"/usr/share/logisim/logisim.jar", "/usr/share/java/jhall.jar"},
       .arguments = withOwnFolders({"--main-jar", "/usr/share/logisim/logisim.jar"}),
       .neededOption = "",
       .warning = "make-bundle: warning: the bundle needs files outside it, which /usr/share/logisim/logisim.jar's "
                  "manifest puts on the class path: /usr/share/java/jhall.jar, /usr/share/java/ColorPicker.jar, "
                  "/usr/share/java/FontChooser.jar\n",
       .document = "adder.circ",
       .writeDocument = writeCircuit,
       .title = "^Logisim: main of adder$",
       .close = {{"^Logisim: main of adder$", "ctrl+q"}}},
      // The same with Debian's jars brought into the bundle, which then
      // names its copies.
      {.name = "LogisimBrought",
       .package = "logisim",
       .installed = {"/usr/share/logisim/logisim.jar", "/usr/share/java/jhall.jar"},
       .arguments = withOwnFolders({"--main-jar", "/usr/share/logisim/logisim.jar", "--bring-outside"}),
       .neededOption = "--bring-outside",
       .warning = "",
       .document = "adder.circ",
       .writeDocument = writeCircuit,
       .title = "^Logisim: main of adder$",
       .close = {{"^Logisim: main of adder$", "ctrl+q"}}},
      // The JVM option of Debian's wrapper; closing the window asks first.
      {.name = "Jmol",
       .package = "jmol",
       .installed = {"/usr/share/java/Jmol.jar"},
       .arguments = withOwnFolders({"--main-jar", "/usr/share/java/Jmol.jar", "--jvm-option", "-Xmx512m"}),
       .neededOption = "",
       .warning = "make-bundle: warning: the bundle needs files outside it, which /usr/share/java/Jmol.jar's manifest "
                  "puts on the class path: /usr/share/java/commons-cli.jar, /usr/share/java/jni-inchi.jar, "
                  "/usr/share/java/naga.jar\n",
       .document = "water.xyz",
       .writeDocument =
           [](const fs::path& file) {
             writeText(file, "3\nwater\nO 0.000 0.000 0.117\nH 0.000 0.757 -0.467\nH 0.000 -0.757 -0.467\n");
           },
       .title = "^water\\.xyz - water$",
       .close = {{"^water\\.xyz - water$", "alt+F4"}, {"^Exit$", "Return"}}},
      // Debian's wrapper: fourteen jars, a main class, system properties, a
      // native library folder, an export of a JDK package and an argument
      // before the documents. Java 3D loads its library from the class path,
      // which Java 24 and later warn of unless native access is enabled.
      {.name = "SweetHome3D",
       .package = "sweethome3d",
       .installed = {"/usr/share/sweethome3d/sweethome3d.jar", "/usr/share/java/j3dcore.jar",
                     "/usr/share/icedtea-web/netx.jar"},
       .arguments = withOwnFolders({"--main-class",
                                    "com.eteks.sweethome3d.SweetHome3D",
                                    "--jvm-option",
                                    "-Djava.library.path=/usr/lib/jni",
                                    "--jvm-option",
                                    "-Dcom.eteks.sweethome3d.j3d.checkOffScreenSupport=false",
                                    "--jvm-option",
                                    "-Dsun.java2d.opengl=true",
                                    "--jvm-option",
                                    "--add-exports",
                                    "--jvm-option",
                                    "java.desktop/sun.awt=ALL-UNNAMED",
                                    "--jvm-option",
                                    "--enable-native-access=ALL-UNNAMED",
                                    "--argument",
                                    "-open",
                                    "/usr/share/java/j3dcore.jar",
                                    "/usr/share/java/j3dutils.jar",
                                    "/usr/share/java/vecmath.jar",
                                    "/usr/share/java/batik.jar",
                                    "/usr/share/java/sunflow.jar",
                                    "/usr/share/java/itext.jar",
                                    "/usr/share/java/janino.jar",
                                    "/usr/share/java/freehep-io.jar",
                                    "/usr/share/java/freehep-graphics2d.jar",
                                    "/usr/share/java/freehep-graphicsbase.jar",
                                    "/usr/share/java/freehep-graphicsio.jar",
                                    "/usr/share/java/freehep-graphicsio-svg.jar",
                                    "/usr/share/sweethome3d/sweethome3d.jar",
                                    "/usr/share/icedtea-web/netx.jar"}),
       .neededOption = "",
       .warning = "",
       .document = "room.sh3d",
       .writeDocument = writeHome,
       .title = "^room\\.sh3d - Sweet Home 3D$",
       .close = {{"^room\\.sh3d - Sweet Home 3D$", "alt+F4"}}},
  };
  return table;
}

struct Row {
  const Application* application;
  Runtime runtime;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.application->name; }

std::string rowName(const testing::TestParamInfo<Row>& info) {
  const char* runtime = info.param.runtime == Runtime::installedJdk     ? "InstalledJdk"
                        : info.param.runtime == Runtime::jlinkImage     ? "JlinkImage"
                        : info.param.runtime == Runtime::startupArchive ? "StartupArchive"
                                                                        : "AotCache";
  return info.param.application->name + "_" + runtime;
}

std::vector<Row> rows() {
  std::vector<Row> all;
  for (const auto& application : applications()) {
    for (const auto runtime :
         {Runtime::installedJdk, Runtime::jlinkImage, Runtime::startupArchive, Runtime::aotCache}) {
      all.push_back({&application, runtime});
    }
  }
  return all;
}

using test_support::replaced;

// The lines of a program's standard error that a person would take for a
// fault.
std::string alarmingLines(const std::string& err) {
  std::string alarming;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* word : {"exception", "warning", "error"}) {
      if (lower.find(word) != std::string::npos) {
        alarming += line + "\n";
        break;
      }
    }
  }
  return alarming;
}

// The standard error without the event-queue exceptions whose lines name
// one of the application's own faults: such a report runs from its
// "Exception in thread" line over the lines that name the same thread.
std::string withoutOwnFaults(const std::string& err, const std::vector<std::string>& ownFaults) {
  constexpr std::string_view kQueue = "AWT-EventQueue-0";
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string kept;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t end = i + 1;
    if (lines[i].find("Exception in thread \"AWT-EventQueue-0\"") != std::string::npos) {
      while (end < lines.size() && lines[end].find(kQueue) != std::string::npos &&
             lines[end].find("Exception in thread") == std::string::npos) {
        ++end;
      }
    }
    const bool own = std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(i),
                                 lines.begin() + static_cast<std::ptrdiff_t>(end), [&](const std::string& line) {
                                   return std::any_of(
                                       ownFaults.begin(), ownFaults.end(),
                                       [&](const std::string& fault) { return line.find(fault) != std::string::npos; });
                                 });
    for (; i < end; ++i) {
      if (!own) kept += lines[i] + "\n";
    }
  }
  return kept;
}

// make-bundle's standard error without its warning that the training run
// printed an error, where every error in that run's log is one of the
// application's own faults.
std::string withoutOwnTrainingFaults(const std::string& err, const std::vector<std::string>& ownFaults) {
  constexpr std::string_view kWarning =
      "make-bundle: warning: the application printed an error during the training run";
  constexpr std::string_view kLog = "; its output is in ";
  std::string kept;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    const auto log = line.rfind(kLog);
    if (!ownFaults.empty() && line.starts_with(kWarning) && log != std::string::npos) {
      const fs::path file = line.substr(log + kLog.size());
      if (fs::is_regular_file(file) &&
          alarmingLines(withoutOwnFaults(test_support::readFile(file), ownFaults)).empty()) {
        continue;
      }
    }
    kept += line + "\n";
  }
  return kept;
}

class DesktopApplication : public testing::TestWithParam<Row> {
 protected:
  DesktopApplication() {
    for (const char* folder : {"home", "tmp", "config", "data", "cache", "documents", "out"}) {
      fs::create_directories(temp.path() / folder);
    }
    scannedJdks(temp.path());
  }

  [[nodiscard]] fs::path app() const { return temp.path() / "out" / (GetParam().application->name + ".app"); }

  // What the tool's training run and the bundle need alike: the display,
  // the test's folders, GTK kept off D-Bus, and of the installed JDKs JDK 17
  // alone.
  [[nodiscard]] RunOptions options(const std::string& display) const {
    RunOptions options;
    options.env["DISPLAY"] = display;
    options.env["HOME"] = (temp.path() / "home").string();
    options.env["TMPDIR"] = (temp.path() / "tmp").string();
    options.env["XDG_CONFIG_HOME"] = (temp.path() / "config").string();
    options.env["XDG_DATA_HOME"] = (temp.path() / "data").string();
    options.env["XDG_CACHE_HOME"] = (temp.path() / "cache").string();
    options.env["GSETTINGS_BACKEND"] = "memory";
    options.env["NO_AT_BRIDGE"] = "1";
    options.env["JAVA_HOME"] = jdkHome().string();
    options.env["JAVA_HOME_SCAN_DIRS"] = (temp.path() / "jvm").string();
    return options;
  }

  // Goes through the application's close steps until it has ended; a window
  // that comes up late (a first start's help) can take the key press away.
  void closeApplication(const VirtualDisplay& display, const std::future<RunResult>& launched) const {
    for (int attempt = 0; attempt < 5 && launched.wait_for(0s) != std::future_status::ready; ++attempt) {
      for (const auto& step : GetParam().application->close) {
        const std::string window = display.findWindow(step.window, 10s);
        if (window.empty()) break;
        display.pressIn(window, step.key);
      }
      launched.wait_for(5s);
    }
  }

  TemporaryFolder temp;
};

TEST_P(DesktopApplication, OpensTheDocumentAndClosesCleanly) {
  const Application& application = *GetParam().application;
  for (const auto& file : application.installed) {
    if (!fs::exists(file)) {
      GTEST_SKIP() << application.name << " is not installed (" << file
                   << " is missing): apt-get install --no-install-recommends " << application.package;
    }
  }
  for (const char* program : {"/usr/bin/xdotool", "/usr/bin/openbox", "/usr/bin/xprop"}) {
    if (!fs::exists(program)) GTEST_SKIP() << program << " is missing (scripts/setup.sh --tests installs it)";
  }
  if (!application.neededOption.empty()) {
    RunOptions help;
    help.arguments = {"--help"};
    if (run(kTool, help).out.find(application.neededOption + " ") == std::string::npos) {
      GTEST_SKIP() << "make-bundle has no " << application.neededOption << " yet, which " << application.name
                   << " needs";
    }
  }

  const fs::path document = temp.path() / "documents" / application.document;
  application.writeDocument(document);
  if (HasFatalFailure()) return;

  VirtualDisplay display;
  const WindowManager manager(display.name(), temp.path() / "config");
  ASSERT_TRUE(manager.ready()) << "openbox did not start";

  RunOptions make = options(display.name());
  make.timeoutSeconds = 300;
  for (const auto& argument : application.arguments) {
    make.arguments.push_back(replaced(replaced(argument, "{home}", (temp.path() / "home").string()), "{tmp}",
                                      (temp.path() / "tmp").string()));
  }
  if (GetParam().runtime == Runtime::jlinkImage) {
    make.arguments.insert(make.arguments.begin(), {"--jlink", "--jdk", jdkHome().string()});
  }
  if (GetParam().runtime == Runtime::startupArchive || GetParam().runtime == Runtime::aotCache) {
    make.arguments.insert(make.arguments.begin(), {"--archive", "--archive-argument", document.string()});
  }
  if (GetParam().runtime == Runtime::aotCache) {
    const auto jdk = aotCacheJdk();
    if (!jdk) GTEST_SKIP() << "no JDK 24 or later in /usr/lib/jvm, which makes AOT caches";
    fs::create_directory_symlink(*jdk, temp.path() / "jvm/latest");
    make.arguments.insert(make.arguments.begin(), {"--jvm-version", "24"});
  }
  make.arguments.insert(make.arguments.begin(), {"--output", app().string()});
  const auto made = run(kTool, make);
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  // A training run that ended early or printed an error says so here.
  EXPECT_EQ(
      alarmingLines(withoutOwnFaults(withoutOwnTrainingFaults(made.err, application.ownFaults), application.ownFaults)),
      application.warning)
      << made.err;
  if (GetParam().runtime == Runtime::startupArchive) {
    EXPECT_TRUE(fs::is_regular_file(app() / "Contents/Resources/app.jsa"));
  }
  if (GetParam().runtime == Runtime::aotCache) {
    EXPECT_TRUE(fs::is_regular_file(app() / "Contents/Resources/app.aot"));
  }

  RunOptions launch = options(display.name());
  launch.arguments = {document.string()};
  launch.timeoutSeconds = 120;
  std::promise<int> started;
  launch.started = [&started](int pid) { started.set_value(pid); };
  auto launched = std::async(std::launch::async, [&] { return run(app() / "Contents/MacOS/launcher", launch); });
  const int pid = started.get_future().get();

  const bool shown = !display.findWindow(application.title, 60s).empty();
  const fs::path screenshot = outputDirectory() / ("desktop-app-" + rowName({GetParam(), 0}) + ".png");
  fs::create_directories(screenshot.parent_path());
  display.screenshot(screenshot);
  if (!shown) {
    ::kill(pid, SIGTERM);
    const auto result = launched.get();
    FAIL() << "no window named " << application.title << " (screenshot: " << screenshot << "); exit status "
           << result.status << ", standard error:\n"
           << result.err;
  }

  closeApplication(display, launched);
  if (launched.wait_for(20s) != std::future_status::ready) {
    display.screenshot(screenshot);
    ::kill(pid, SIGTERM);
    const auto result = launched.get();
    FAIL() << application.name << " did not close (screenshot: " << screenshot << "); standard error:\n" << result.err;
  }
  const auto result = launched.get();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(alarmingLines(withoutOwnFaults(result.err, application.ownFaults)), "") << "standard error:\n"
                                                                                    << result.err;
}

INSTANTIATE_TEST_SUITE_P(Debian, DesktopApplication, testing::ValuesIn(rows()), rowName);

}  // namespace
}  // namespace e2e
