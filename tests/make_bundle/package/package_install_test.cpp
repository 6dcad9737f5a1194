// Packages of bundles as an administrator meets them: checked by lintian,
// installed with dpkg, started from the command line and from the desktop
// menu, removed and purged without a trace; the RPM package installed into
// a throw-away root.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "installed_package.hpp"
#include "shared_bundles.hpp"
#include "support.hpp"
#include "tool_support.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The packaging gets this drawing as the icon; the install test expects it on the system as a
// scalable .svg and as a 48x48 .png.
const std::string kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
    "<rect width=\"64\" height=\"64\" fill=\"#e07020\"/></svg>\n";

// The Swing demo in a jlink image, packaged once for the run: ctest runs
// each test in a process of its own, and linking and packing take minutes.
class SwingPackage : public testing::Test {
 protected:
  // Names the desktop entry, the icons and the MIME file in the shared system folders, so the
  // install test builds their paths from it.
  static constexpr const char* kIdentifier = "com.moravane.PkgTestSwing";
  // Not among the arguments built below: it is the name the finished packages are expected to
  // carry, for dpkg and rpm as well as for the folder in /opt.
  static constexpr const char* kPackage = "pkgtestswing";
  static constexpr const char* kCommand = "pkgtestswing";

  struct Made {
    fs::path deb;
    fs::path rpm;  // empty when rpmbuild is missing
    std::string failure;
  };

  // A failure is only stored here; SetUp reports it for the test that needed the packages.
  static void SetUpTestSuite() {
    made_ = std::make_unique<Made>();
    std::vector<std::string> arguments{"--identifier", kIdentifier,
                                       // An extension the system has no type for: the package declares one.
                                       "--document-type", "Swing Demo Note:pkgtestnote", "--package", "deb",
                                       "--command", kCommand, "--maintainer", kMaintainer, "--license", "GPL-3+"};
    // The tests need the .deb, while the .rpm is made only where rpmbuild exists. The RPM test
    // looks for the same path and skips before it asks for the file.
    if (fs::exists("/usr/bin/rpmbuild")) arguments.insert(arguments.end(), {"--package", "rpm"});
    const SwingDemoPackages made = swingDemoPackages(kSvg, arguments);
    made_->failure = made.failure;
    // The packages are found by their endings, so their full names need not be known here.
    for (const auto& name : entries(made.out)) {
      if (name.ends_with(".deb")) made_->deb = made.out / name;
      if (name.ends_with(".rpm")) made_->rpm = made.out / name;
    }
  }

  static void TearDownTestSuite() { made_.reset(); }

  // A fatal failure here keeps the test body from running, so the bodies may use the .deb
  // unchecked. The .rpm is not asserted because it may rightly be missing.
  void SetUp() override {
    ASSERT_EQ(made_->failure, "");
    ASSERT_FALSE(made_->deb.empty()) << "no .deb was made";
  }

  // Static because googletest creates a new fixture object for each test, while the packages
  // belong to the whole suite.
  static std::unique_ptr<Made> made_;
};

std::unique_ptr<SwingPackage::Made> SwingPackage::made_;

TEST_F(SwingPackage, LintianFindsNoFault) {
  if (!fs::exists("/usr/bin/lintian")) GTEST_SKIP() << "lintian is missing (scripts/setup.sh --tests installs it)";
  EXPECT_EQ(lintianFaults(made_->deb), "");
}

// What dpkg lists includes folders. The exit status is not looked at: for an unknown package the
// set stays empty and the lookups in it fail.
std::set<std::string> packageList(const std::string& package) {
  RunOptions options;
  options.arguments = {"--listfiles", package};
  const auto listed = lines(run("/usr/bin/dpkg", options).out);
  return {listed.begin(), listed.end()};
}

// The MIME type the package's shared-mime-info file declares.
std::string declaredType(const fs::path& mimePackage) {
  const std::string text = readFile(mimePackage);
  // A plain text search, not an XML parse: it relies on this exact spelling with double quotes.
  // From <mime-type type="text/x-note"> it returns text/x-note, and without a match an empty
  // string, which the caller asserts against.
  const auto at = text.find("<mime-type type=\"");
  if (at == std::string::npos) return "";
  const auto start = at + std::string_view("<mime-type type=\"").size();
  return text.substr(start, text.find('"', start) - start);
}

// The environment of a session on the display, in the test's own folders.
std::map<std::string, std::optional<std::string>> sessionEnvironment(const fs::path& temp, const std::string& display) {
  for (const char* folder : {"home", "config", "data", "cache", "runtime"}) fs::create_directories(temp / folder);
  // The XDG rules ask for a runtime folder that only its owner can enter.
  fs::permissions(temp / "runtime", fs::perms::owner_all);
  // The memory backend keeps GSettings from writing to the user's real settings, and NO_AT_BRIDGE
  // keeps GTK from looking for an accessibility bus.
  return {{"DISPLAY", display},
          {"HOME", (temp / "home").string()},
          {"XDG_CONFIG_HOME", (temp / "config").string()},
          {"XDG_DATA_HOME", (temp / "data").string()},
          {"XDG_CACHE_HOME", (temp / "cache").string()},
          {"XDG_RUNTIME_DIR", (temp / "runtime").string()},
          {"GSETTINGS_BACKEND", "memory"},
          {"NO_AT_BRIDGE", "1"}};
}

// Waits for the running copies of the program to end; ends them when they
// do not in time. True when they ended by themselves.
bool endedByThemselves(const fs::path& program, std::chrono::seconds time) {
  // A steady clock, so that setting the system time cannot stretch or cut the wait.
  const auto until = std::chrono::steady_clock::now() + time;
  // Also true at once when no copy is running, so a program that never started has to be noticed
  // by other means, such as the window check in showAndClose.
  while (!programsNaming(program).empty()) {
    if (std::chrono::steady_clock::now() > until) {
      for (const auto& [pid, commandLine] : programsNaming(program)) ::kill(pid, SIGKILL);
      return false;
    }
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

// The order matters: the file checks need the installed package, both starts need the display, and
// removal comes only after the program has ended. Most checks are non-fatal, so that the later
// steps still run.
TEST_F(SwingPackage, InstallsStartsFromTheCommandAndTheMenuAndPurgesClean) {
  if (const auto reason = cannotInstall(); !reason.empty()) GTEST_SKIP() << reason;
  for (const char* program : {"/usr/bin/xdotool", "/usr/bin/openbox", "/usr/bin/xprop", "/usr/bin/gio"}) {
    if (!fs::exists(program)) GTEST_SKIP() << program << " is missing (scripts/setup.sh --tests installs it)";
  }
  const std::string id = kIdentifier;
  const fs::path launcher = fs::path("/opt") / kPackage / "SwingDemo.app/Contents/MacOS/launcher";
  const fs::path desktopEntry = "/usr/share/applications/" + id + ".desktop";
  const fs::path mimePackage = "/usr/share/mime/packages/" + id + ".xml";
  {
    // The jlink image is the application's Java, and its libraries ask for
    // the system's.
    const std::string depends = debField(made_->deb, "Depends");
    EXPECT_EQ(depends.find("java"), std::string::npos) << depends;
    EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
    // The package object lives to the end of this block, and its before() is what the state after
    // the purge is compared with.
    const InstalledPackage package(kPackage, made_->deb);
    ASSERT_TRUE(package.installed()) << package.log();
    // After the version comes dpkg's three-character status: wanted installed, is installed, and a
    // blank for no error.
    EXPECT_EQ(installedVersion(kPackage), "1.0-1 ii ");

    const auto listed = packageList(kPackage);
    for (const std::string& path :
         {launcher.string(), desktopEntry.string(), "/usr/share/icons/hicolor/48x48/apps/" + id + ".png",
          "/usr/share/icons/hicolor/scalable/apps/" + id + ".svg", mimePackage.string(),
          std::string("/usr/share/doc/") + kPackage + "/copyright",
          std::string("/usr/share/doc/") + kPackage + "/changelog.Debian.gz",
          std::string("/usr/share/lintian/overrides/") + kPackage, std::string("/usr/bin/") + kCommand,
          std::string("/usr/share/man/man1/") + kCommand + ".1.gz"}) {
      EXPECT_TRUE(listed.contains(path)) << path << " is not in dpkg -L";
      // symlink_status looks at the link itself, so this asks only whether the entry is there;
      // where the command's link leads is checked next.
      EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
    }
    EXPECT_EQ(fs::canonical(std::string("/usr/bin/") + kCommand), launcher);
    const auto keys = desktopEntryKeys(desktopEntry);
    EXPECT_NE(keys.at("Exec").find(launcher.string()), std::string::npos) << keys.at("Exec");
    EXPECT_EQ(keys.at("Icon"), id);
    // shared-mime-info's trigger has taken the new type in.
    const std::string type = declaredType(mimePackage);
    // Fatal because the type becomes part of a path, here and after the removal: text/x-note
    // stands for /usr/share/mime/text/x-note.xml.
    ASSERT_NE(type, "") << readFile(mimePackage);
    EXPECT_TRUE(fs::exists("/usr/share/mime/" + type + ".xml")) << type;

    const TemporaryFolder session;
    // Spaces and letters outside ASCII must survive the command line, the desktop entry and the
    // launcher unchanged.
    const fs::path document = session.path() / "Dokumente mit Leerzeichen/Grüße ü.txt";
    writeBytes(document, "Ein Dokument.\n");
    VirtualDisplay display;
    // Declared after the display and the session folder it uses, so it is destroyed before them.
    const WindowManager manager(display.name(), session.path() / "wm");
    ASSERT_TRUE(manager.ready()) << "openbox did not start";
    const auto environment = sessionEnvironment(session.path(), display.name());

    // Shows the window, saves the screen and closes it from the keyboard.
    const auto showAndClose = [&](const std::string& how) {
      const std::string window = display.findWindow("^Swing Demo$", 60s);
      const fs::path screenshot = outputDirectory() / ("package-install-" + how + ".png");
      fs::create_directories(screenshot.parent_path());
      // Taken before the window is checked, so that a failure has a picture to show.
      display.screenshot(screenshot);
      EXPECT_NE(window, "") << "no window named Swing Demo (screenshot: " << screenshot << ")";
      if (!window.empty()) {
        display.pressIn(window, "ctrl+q");
      }
      // Runs even when no window was found: it then kills the program after 20 seconds, which lets
      // the waiting run() return.
      EXPECT_TRUE(endedByThemselves(launcher, 20s)) << "Ctrl+Q did not close it (screenshot: " << screenshot << ")";
    };

    RunOptions command;
    command.env = environment;
    command.arguments = {document.string()};
    command.timeoutSeconds = 120;
    // run() returns only when the program ends, so it needs its own thread while this one works
    // the window. With a deferred launch the program would start only at get(), after the wait for
    // its window.
    auto fromCommand =
        std::async(std::launch::async, [&] { return run(std::string("/usr/bin/") + kCommand, command); });
    showAndClose("command");
    const auto commandResult = fromCommand.get();
    EXPECT_EQ(commandResult.status, 0) << commandResult.err;
    EXPECT_NE(commandResult.out.find("Opened: " + document.string() + "\n"), std::string::npos)
        << commandResult.out << commandResult.err;

    // gio leaves the application running with its own output: the log.
    const fs::path log = session.path() / "menu.log";
    RunOptions menu;
    menu.env = environment;
    // The word sh fills $0, so the paths arrive as $1 to $3; quoted there, they keep their spaces.
    menu.arguments = {"-c",
                      "exec /usr/bin/gio launch \"$1\" \"$2\" >\"$3\" 2>&1",
                      "sh",
                      desktopEntry.string(),
                      document.string(),
                      log.string()};
    const auto launched = run("/bin/sh", menu);
    EXPECT_EQ(launched.status, 0) << readFile(log);
    showAndClose("menu");
    // The log is read only once the application has ended, so its output is complete.
    EXPECT_NE(readFile(log).find("Opened: " + document.string() + "\n"), std::string::npos) << readFile(log);

    // Removing comes before purging to show that it alone takes away the program, its command and
    // its type.
    const auto removed = asRoot("/usr/bin/dpkg", {"--remove", kPackage});
    EXPECT_EQ(removed.status, 0) << removed.out << removed.err;
    EXPECT_FALSE(fs::exists(fs::path("/opt") / kPackage));
    // A link left behind would dangle by now, and a plain exists() would follow it and miss it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(std::string("/usr/bin/") + kCommand)));
    EXPECT_FALSE(fs::exists("/usr/share/mime/" + type + ".xml")) << "the type outlived the package";
    const auto purged = package.purge();
    EXPECT_EQ(purged.status, 0) << purged.out << purged.err;
    EXPECT_EQ(installedVersion(kPackage), "");
    // An empty difference means the system files are the same as before the installation.
    EXPECT_EQ(difference(package.before(), systemFiles(kPackage)), "");
  }
}

// Paths of files and links, without folders: from the extracted .deb, and
// as rpm lists them with their modes.
std::set<std::string> debFiles(const fs::path& deb, const fs::path& folder) {
  RunOptions options;
  // Extracting unpacks the files without installing anything, so it needs no root.
  options.arguments = {"--extract", deb.string(), folder.string()};
  EXPECT_EQ(run("/usr/bin/dpkg-deb", options).status, 0);
  std::set<std::string> files;
  for (auto entry = fs::recursive_directory_iterator(folder); entry != fs::end(entry); ++entry) {
    // is_directory() follows links, so a link to a folder counts as a folder; the second test
    // keeps it in the list.
    if (!entry->is_directory() || entry->is_symlink()) {
      files.insert("/" + entry->path().lexically_relative(folder).string());
    }
  }
  return files;
}

std::set<std::string> rpmFiles(const std::vector<std::string>& query, bool privileged = false) {
  std::vector<std::string> arguments = query;
  // The brackets repeat the format for each file, giving lines such as "-rwxr-xr-x /usr/bin/tool".
  arguments.insert(arguments.end(), {"--queryformat", "[%{FILEMODES:perms} %{FILENAMES}\\n]"});
  RunResult result;
  if (privileged) {
    result = asRoot("/usr/bin/rpm", arguments);
  } else {
    RunOptions options;
    options.arguments = arguments;
    result = run("/usr/bin/rpm", options);
  }
  EXPECT_EQ(result.status, 0) << result.err;
  std::set<std::string> files;
  for (const auto& line : lines(result.out)) {
    // A mode starting with d marks a folder. Cutting at the first space keeps paths that contain
    // spaces whole: the line above gives /usr/bin/tool.
    if (!line.starts_with('d') && line.find(' ') != std::string::npos) files.insert(line.substr(line.find(' ') + 1));
  }
  return files;
}

TEST_F(SwingPackage, RpmHoldsTheDebsFilesAndInstallsIntoAThrowAwayRoot) {
  for (const char* program : {"/usr/bin/rpmbuild", "/usr/bin/rpm"}) {
    if (!fs::exists(program)) GTEST_SKIP() << program << " is missing (scripts/setup.sh --tests installs rpm)";
  }
  ASSERT_FALSE(made_->rpm.empty()) << "no .rpm was made";
  const TemporaryFolder temp;
  auto expected = debFiles(made_->deb, temp.path() / "deb");
  // These two files serve Debian's own conventions, so the .rpm is expected to lack them.
  expected.erase(std::string("/usr/share/doc/") + kPackage + "/changelog.Debian.gz");
  expected.erase(std::string("/usr/share/lintian/overrides/") + kPackage);
  EXPECT_EQ(difference(expected, rpmFiles({"--query", "--package", made_->rpm.string()})), "");

  RunOptions check;
  check.arguments = {"--checksig", made_->rpm.string()};
  const auto checked = run("/usr/bin/rpm", check);
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_NE(checked.out.find("digests OK"), std::string::npos) << checked.out;

  // The checks above only read the package files, so they also run where installing is not
  // possible.
  if (const auto reason = cannotInstall(); !reason.empty()) GTEST_SKIP() << reason;
  const std::string root = (temp.path() / "root").string();
  fs::create_directories(root);
  // Root's files in the throw-away root go as root, whatever happens here.
  struct RemovedAsRoot {
    explicit RemovedAsRoot(std::string folder) : path(std::move(folder)) {}
    // A copy's destructor would delete the folder while it is still in use.
    RemovedAsRoot(const RemovedAsRoot&) = delete;
    RemovedAsRoot& operator=(const RemovedAsRoot&) = delete;
    // Runs before the destructor of temp, which was declared earlier and could not delete root's
    // files as an ordinary user. The option keeps rm from crossing into another mounted file
    // system.
    ~RemovedAsRoot() { asRoot("/bin/rm", {"-rf", "--one-file-system", path}); }
    std::string path;
  } const removedAsRoot{root};
  // Debian's rpm keeps its database in the home of whoever runs it: every
  // call names the same one, inside the throw-away root, and runs as root.
  const std::vector<std::string> database{"--root", root, "--dbpath", "/var/lib/rpm"};
  const auto rpm = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), database.begin(), database.end());
    return arguments;
  };
  const auto created = asRoot("/usr/bin/rpm", rpm({"--initdb"}));
  ASSERT_EQ(created.status, 0) << created.err;
  // The new root holds no other packages, so dependencies could not be met and scripts would find
  // no shell to run them.
  const auto installed = asRoot("/usr/bin/rpm", rpm({"--install", "--nodeps", "--noscripts", made_->rpm.string()}));
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  for (const auto& path : expected) {
    // The strings are joined because path starts with a slash: the / operator of fs::path would
    // drop root and look at the real system. Links are not followed, since an absolute target
    // would also lead out of root.
    EXPECT_TRUE(fs::exists(fs::symlink_status(root + path))) << path;
  }
  EXPECT_EQ(difference(expected, rpmFiles(rpm({"--query", kPackage}), true)), "");
  // rpm prints a line for each file that differs from its database, so no output means that all
  // match.
  const auto verified = asRoot("/usr/bin/rpm", rpm({"--verify", "--nodeps", kPackage}));
  EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
  EXPECT_EQ(verified.out, "");
  const auto erased = asRoot("/usr/bin/rpm", rpm({"--erase", "--noscripts", kPackage}));
  EXPECT_EQ(erased.status, 0) << erased.out << erased.err;
  std::string left;
  for (auto entry = fs::recursive_directory_iterator(root); entry != fs::end(entry); ++entry) {
    const std::string path = "/" + entry->path().lexically_relative(root).string();
    // Under /opt even an empty folder counts as left over. Elsewhere only the package's own files
    // do, because shared folders and rpm's database may stay.
    if (path.starts_with("/opt/") || expected.contains(path)) left += path + "\n";
  }
  EXPECT_EQ(left, "");
  EXPECT_FALSE(fs::exists(root + "/usr/share/doc/" + kPackage)) << "the documents' folder outlived the package";
}

}  // namespace
}  // namespace e2e
