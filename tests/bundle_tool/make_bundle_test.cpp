/*
 * Runs the make-bundle tool as a child process and judges it by what it leaves: exit status, exact
 * messages, the files in the bundle, its Info.plist, and what a small Java probe prints once the
 * bundle is started. The fixtures all derive from MakeBundle, which gives each test its own
 * temporary folder; make() runs the tool in it and launch() starts the result, both in the same
 * prepared environment. The suites with a table take their cases as structs whose placeholders,
 * where they have some, are replaced by real paths inside the test. A test must make a bundle
 * before it launches one, and making a second one at the same place needs --force.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support.hpp"
#include "tool_process.hpp"

namespace e2e {
namespace {

// The build has to define this macro as a string with the tool's path. MAKE_BUNDLE_PARTS, which
// the test of unwritable file systems uses, is needed in the same way.
const fs::path kTool = MAKE_BUNDLE_BINARY;

// A 1x1 PNG image.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06"
    "\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x00\x05\x00"
    "\x01\xff\x89\x99\x3d\x1d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70);

// The Info.plist entries under these keys, as XML that plistBytes of the
// expected entries matches.
std::string infoEntries(const fs::path& bundle, const std::vector<std::string>& keys) {
  // Builds a second dictionary from the wanted entries, in the order of the keys, and prints that.
  // A key the bundle lacks is left out without an error here, so it shows as a difference in the
  // caller's comparison.
  const std::string bytes = readFile(bundle / "Contents/Info.plist");
  plist_t root = nullptr;
  // The root stays null when the text cannot be parsed. The loop then finds nothing and the result
  // is an empty dictionary, so the comparison fails where a null dereference would end the whole
  // test program.
  plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  plist_t subset = plist_new_dict();
  for (const auto& key : keys) {
    if (plist_t item = root != nullptr ? plist_dict_get_item(root, key.c_str()) : nullptr) {
      // The item still belongs to the root, and the subset takes ownership of what is put into it.
      // Without the copy one node would hang in two trees and be freed twice below.
      plist_dict_set_item(subset, key.c_str(), plist_copy(item));
    }
  }
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(subset, &xml, &length);
  // The text is copied with its length before the buffer goes. libplist allocates that buffer for
  // the caller, who has to release it.
  std::string text(xml, length);
  std::free(xml);
  plist_free(subset);
  if (root != nullptr) plist_free(root);
  return text;
}

// A folder for the bundles, a home folder for the user, and the machine's
// JDK where the bundle's java_home scans for installed ones.
class MakeBundle : public testing::Test {
 protected:
  // The member temp is constructed before this body runs, so the path helpers can be used here.
  // The folder out() is not made yet: make() creates it, and tests that put something there
  // earlier create it themselves, which does no harm because create_directories accepts an
  // existing folder.
  MakeBundle() {
    fs::create_directories(home());
    fs::create_directories(tmp());
    fs::create_directories(temp.path() / "jvm");
    // launchOptions names the parent folder in JAVA_HOME_SCAN_DIRS, so this link is the JDK a
    // bundle is offered there. StartupArchive adds a second link beside it for the newer Java.
    fs::create_directory_symlink(jdkHome(), temp.path() / "jvm/java-17-openjdk-amd64");
  }

  [[nodiscard]] fs::path home() const { return temp.path() / "home"; }
  [[nodiscard]] fs::path tmp() const { return temp.path() / "tmp"; }
  [[nodiscard]] fs::path out() const { return temp.path() / "out"; }
  // launch() starts the bundle at this path and no other. Tests that put theirs elsewhere, as the
  // desktop entry and install tests do, cannot use launch().
  [[nodiscard]] fs::path app() const { return out() / "Probe.app"; }

  // What a started bundle needs: a home, a temporary folder, the JDK. The
  // tool's training runs launch the bundle as users do.
  [[nodiscard]] RunOptions launchOptions() const {
    RunOptions options;
    options.env.emplace("HOME", home().string());
    options.env.emplace("TMPDIR", tmp().string());
    options.env.emplace("JAVA_HOME_SCAN_DIRS", (temp.path() / "jvm").string());
    return options;
  }

  // Runs the tool to its end and returns its status and both outputs without judging them, so that
  // a test can expect failure as well as success. Entries in env come on top of launchOptions; one
  // without a value is how Install asks for no XDG_DATA_HOME.
  RunResult make(const std::vector<std::string>& arguments,
                 const std::map<std::string, std::optional<std::string>>& env = {}) {
    fs::create_directories(out());
    RunOptions options = launchOptions();
    options.arguments = arguments;
    // jlink, its image's class-data archive and jdeps take over a minute on
    // a loaded machine.
    options.timeoutSeconds = 600;
    // Assignment lets the caller's value win. With emplace, a HOME given in env would be dropped,
    // because launchOptions has already set one.
    for (const auto& [name, value] : env) options.env[name] = value;
    return run(kTool, options);
  }

  // Passes no arguments to the executable, so any the probe reports come from the bundle itself.
  // The name must match --executable when the bundle was made with that option.
  RunResult launch(const std::string& executable = "launcher") {
    return run(app() / "Contents/MacOS" / executable, launchOptions());
  }

  // The paths above all lie under this folder. GoogleTest constructs a new fixture for each test
  // and each table row, so no case sees the bundles of another.
  TempDir temp;
};

// In the arguments, {jdk} may stand anywhere in the text, while an argument with {fixtures}/ is
// replaced as a whole by the path of the named jar. An empty home does double duty: the bundle
// must then hold no runtime, and java.home must be the machine's JDK.
struct RuntimeCase {
  const char* name;
  std::vector<std::string> arguments;  // what to start and the runtime
  const char* home;                    // java.home relative to the bundle; empty: the machine's JDK
  const char* module;                  // the module the probe runs in
};

// GoogleTest finds this overload through the type's namespace and uses it when it prints a
// parameter. Without it, a failure would show the struct as raw bytes. The overloads for the other
// case types serve the same end.
void PrintTo(const RuntimeCase& c, std::ostream* os) { *os << c.name; }

class MadeBundleStarts : public MakeBundle, public testing::WithParamInterface<RuntimeCase> {};

// The options are fixed and the table varies what is started and on which runtime, so each runtime
// has to deliver the same arguments and properties. The launch adds nothing of its own: what the
// probe reports was stored in the bundle by the tool.
TEST_P(MadeBundleStarts, WithTheConfiguredOptionsAndArguments) {
  std::vector<std::string> arguments{"--output",
                                     app().string(),
                                     "--identifier",
                                     "com.example.Probe",
                                     "--app-version",
                                     "1.2",
                                     "--jvm-version",
                                     "17+",
                                     "--jvm-option",
                                     "-Dprobe.root=$APP_ROOT",
                                     "--default-option",
                                     "greeting=-Dprobe.greeting=hello",
                                     "--argument",
                                     "first",
                                     "--argument",
                                     "two words",
                                     "--working-directory",
                                     "$APP_ROOT/Contents/Resources",
                                     "--ignore-psn"};
  // The loop variable is a copy, since the parameter is const and the placeholders are edited in
  // place.
  for (auto argument : GetParam().arguments) {
    const auto at = argument.find("{jdk}");
    if (at != std::string::npos) argument.replace(at, 5, jdkHome().string());
    const auto fixture = argument.find("{fixtures}/");
    // The 11 characters of "{fixtures}/" are cut off and the rest is the fixture's name:
    // "{fixtures}/probe.jar" asks for javaFixture("probe.jar").
    if (fixture != std::string::npos) argument = javaFixture(argument.substr(fixture + 11)).string();
    arguments.push_back(argument);
  }
  const auto made = make(arguments);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  // The runtime folder must be there exactly when the case brings its own runtime. This catches a
  // tool that copies a runtime nobody asked for as well as one that forgets it.
  EXPECT_EQ(entries(app() / "Contents/PlugIns"),
            *GetParam().home == '\0' ? std::vector<std::string>{} : std::vector<std::string>{"runtime"});

  const auto result = launch();
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string bundle = app().string();
  EXPECT_EQ(probeValues(result.out, "arg"), (std::vector<std::string>{"first", "two words"}));
  EXPECT_EQ(probeValues(result.out, "module"), std::vector<std::string>{GetParam().module});
  // $APP_ROOT was passed to the tool literally, by a process that expands no variables. Seeing the
  // bundle's path here shows that it was replaced on the way to the probe, as it was for the
  // working directory below.
  EXPECT_EQ(probeProperty(result.out, "probe.root"), bundle);
  EXPECT_EQ(probeProperty(result.out, "probe.greeting"), "hello");
  EXPECT_EQ(probeProperty(result.out, "user.dir"), bundle + "/Contents/Resources");
  EXPECT_EQ(probeProperty(result.out, "java.library.path"), bundle + "/Contents/MacOS");
  // The expected path for an installed JDK is jdkHome() itself and not the link in the jvm folder
  // through which the scan reaches it.
  EXPECT_EQ(probeProperty(result.out, "java.home"),
            *GetParam().home == '\0' ? jdkHome().string() : bundle + "/" + GetParam().home);
}

// Three ways to name the entry point are paired with three sources of the runtime: main class with
// an installed JDK, main jar with a copied one, module with a jlink image. The first two run from
// the class path, in an unnamed module, whose name Java gives as null.
INSTANTIATE_TEST_SUITE_P(Table, MadeBundleStarts,
                         testing::Values(RuntimeCase{"InstalledJdkMainClass",
                                                     {"--main-class", "probe.Probe", "{fixtures}/probe.jar"},
                                                     "",
                                                     "null"},
                                         RuntimeCase{"CopiedJdkMainJar",
                                                     {"--main-jar", "{fixtures}/probe.jar", "--runtime-copy", "{jdk}"},
                                                     "Contents/PlugIns/runtime/Contents/Home",
                                                     "null"},
                                         RuntimeCase{"JlinkImageModule",
                                                     {"--module", "probe.app/probe.Probe", "--module-path",
                                                      "{fixtures}/probe-module.jar", "--jlink", "--jdk", "{jdk}"},
                                                     "Contents/PlugIns/runtime/Contents/Home",
                                                     "probe.app"}),
                         [](const auto& p) { return p.param.name; });

// The versions asked for are far above the JDK 17 in the scanned folder, so the launcher finds no
// match and has to report it. The percent sign in the name must come out unchanged, which it would
// not if the name were used as a format string.
TEST_F(MakeBundle, LaunchErrorsSpeakEnglishWithTheApplicationsName) {
  // One row for each wording: a minimum alone, a range, and a range with a JDK preferred over a
  // plain runtime.
  const struct {
    std::vector<std::string> versions;
    const char* alert;
  } cases[] = {
      {{"--jvm-version", "99"}, "Probe 100% needs Java 99 or later.\n"},
      {{"--jvm-version", "98", "--jvm-max-version", "99"}, "Probe 100% needs Java 98 to 99.\n"},
      {{"--jvm-version", "98", "--jvm-max-version", "99", "--jdk-preferred"},
       "Probe 100% needs a Java Development Kit 98 to 99.\n"},
  };
  for (const auto& c : cases) {
    // All rows write to the same path, so --force is needed from the second one on. The executable
    // is renamed, which is why launch() gets "probe" below.
    std::vector<std::string> arguments{
        "--main-class", "probe.Probe", "--name", "Probe 100%",   "--executable",
        "probe",        "--force",     "-o",     app().string(), javaFixture("probe.jar").string()};
    arguments.insert(arguments.end(), c.versions.begin(), c.versions.end());
    const auto made = make(arguments);
    ASSERT_EQ(made.status, 0) << made.err;
    const auto result = launch("probe");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.alert);
  }
}

// Makes the bundle twice with different arguments and plants a folder in the first. Were the new
// files merely copied over the old ones, the planted folder would survive.
TEST_F(MakeBundle, ForceReplacesTheOldBundleWhole) {
  const std::string jar = javaFixture("probe.jar").string();
  ASSERT_EQ(make({"--main-class", "probe.Probe", "--argument", "old", "-o", app().string(), jar}).status, 0);
  fs::create_directories(app() / "Contents/Stale");
  const auto made = make({"--main-class", "probe.Probe", "--argument", "new", "--force", "-o", app().string(), jar});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_FALSE(fs::exists(app() / "Contents/Stale"));
  // With the bundle as the sole entry, neither a staging folder nor a set-aside copy of the old
  // bundle is left beside it.
  EXPECT_EQ(entries(out()), std::vector<std::string>{"Probe.app"});
  EXPECT_EQ(probeValues(launch().out, "arg"), std::vector<std::string>{"new"});
}

// Whether every line of standard output is one the probe prints: anything
// else came from the runtime.
bool onlyProbeLines(const std::string& out) {
  std::istringstream lines(out);
  // An empty output passes, since there is no line to object to. Callers that need the probe to
  // have run must check its values too.
  for (std::string line; std::getline(lines, line);) {
    // Without a colon, find returns npos and the prefix is the whole line; the first condition
    // below rejects such a line. "arg:--wait" gives the prefix "arg" and is accepted, while a
    // runtime message such as "OpenJDK 64-Bit Server VM warning: ..." has a colon but no known
    // prefix.
    const auto prefix = line.substr(0, line.find(':'));
    if (line.find(':') == std::string::npos ||
        !std::set<std::string>{"entry", "module", "maxMemory", "arg", "prop", "env", "fd", "signals"}.contains(
            prefix)) {
      return false;
    }
  }
  return true;
}

// An empty warning means more than "not checked": the tool's standard error must then be empty and
// no training log may lie beside the bundle.
struct ArchiveCase {
  const char* name;
  std::vector<std::string> arguments;  // for the training run
  bool aotCache;                       // made by a JDK of Java 24 or later, if the machine has one
  const char* archive;                 // in Contents/Resources
  const char* warning;                 // how the tool's standard error starts
};

void PrintTo(const ArchiveCase& c, std::ostream* os) { *os << c.name; }

class StartupArchive : public MakeBundle, public testing::WithParamInterface<ArchiveCase> {};

// A bundle's launch must not depend on its archive: whatever became of it,
// the application starts, with nothing of the runtime's on its output. The
// launcher leaves out an archive that is no longer the one made, and the
// runtime then shares the classes of its own archive, which "java.vm.info"
// tells.
TEST_P(StartupArchive, ServesTheApplicationAndADamagedOneIsPassedOverSilently) {
  // The order of the steps matters: first the archive is shown to serve the application's own
  // class, then the intact bundle is started, and then it is damaged in one way after another,
  // each time from the same kept copy.
  const fs::path jar = javaFixture("probe.jar");
  std::vector<std::string> arguments{"--main-class", "probe.Probe", "--archive", "-o", app().string(), jar.string()};
  if (GetParam().aotCache) {
    // The newer JDK is optional on a machine, so its absence skips the case and does not fail it.
    const auto jdk = aotCacheJdk();
    if (!jdk) GTEST_SKIP() << "no JDK of Java 24 or later in /usr/lib/jvm";
    // The JDK 17 link stays in the same folder. Asking for version 24, which means 24 or later, is
    // what rules it out for this bundle.
    fs::create_directory_symlink(*jdk, temp.path() / "jvm/latest");
    arguments.insert(arguments.end(), {"--jvm-version", "24"});
  }
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const auto made = make(arguments);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(made.err.starts_with(GetParam().warning)) << made.err;
  // starts_with is true of any text when the expected warning is empty, so the line above could
  // not catch an unexpected message. This one demands that there is output exactly when a warning
  // is expected.
  EXPECT_EQ(made.err.empty(), std::string(GetParam().warning).empty()) << made.err;
  // The run's output stays beside the bundle when the tool warns of it.
  const std::vector<std::string> beside{"Probe.app", "Probe.app.training.log"};
  EXPECT_EQ(entries(out()), made.err.empty() ? std::vector<std::string>{"Probe.app"} : beside);
  const fs::path archive = app() / "Contents/Resources" / GetParam().archive;
  ASSERT_TRUE(fs::is_regular_file(archive));

  // The JVM reads JAVA_TOOL_OPTIONS by itself, so class loading can be logged without changing the
  // bundle. It announces that on standard error, which is why only standard output is searched
  // here.
  RunOptions classLoading = launchOptions();
  classLoading.env.emplace("JAVA_TOOL_OPTIONS", "-Xlog:class+load");
  // The log names the source of each class. The probe's own class coming from the shared file
  // proves that the tool's archive is in use; "sharing" in java.vm.info alone would also be true
  // with the runtime's default archive.
  EXPECT_NE(run(app() / "Contents/MacOS/launcher", classLoading).out.find("probe.Probe source: shared objects file"),
            std::string::npos);
  // Uses EXPECT checks throughout, because GoogleTest's ASSERT macros need a function that returns
  // void and this lambda returns the result. When sharing has no value, the java.vm.info check is
  // left out.
  const auto startsClean = [this](std::optional<bool> sharing) {
    const auto result = launch();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(onlyProbeLines(result.out)) << result.out;
    EXPECT_EQ(probeValues(result.out, "arg"), std::vector<std::string>{});
    if (sharing) {
      // The property reads, for example, "mixed mode, sharing". A missing property becomes an
      // empty text, which counts as no sharing.
      EXPECT_EQ(probeProperty(result.out, "java.vm.info").value_or("").find("sharing") != std::string::npos, *sharing);
    }
    return result;
  };
  // This start is also the check of the undamaged archive. The version it reports is the text that
  // the MadeByAnotherBuild case looks for inside the archive.
  const std::string vmVersion = probeProperty(startsClean(true).out, "java.vm.version").value_or("?");

  // The copy lies outside the bundle, so that it is out of the way of the launches and each kind
  // of damage can begin from the archive as the tool made it.
  const fs::path kept = temp.path() / "kept-archive";
  fs::copy_file(archive, kept);
  // Changes the bytes in memory and writes the whole file again. The stream is a temporary, so it
  // is flushed and closed at the end of its statement, before the bundle is started.
  const auto rewrite = [&archive](const std::function<void(std::string&)>& change) {
    std::string bytes = readFile(archive);
    change(bytes);
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
  };
  // The actions hold references to local variables of this test, so they must be run before it
  // returns, as the loop below does.
  struct Damage {
    const char* name;
    std::function<void()> apply;
  };
  const std::vector<Damage> damages{
      {"Missing", [&] { fs::remove(archive); }},
      {"Truncated", [&] { fs::resize_file(archive, fs::file_size(archive) / 2); }},
      {"RandomBytes",
       [&] {
         // The fixed seed gives the same bytes on each run, so a failure can be repeated. The size
         // stays as it was, which makes this a different case from the truncated file.
         rewrite([](std::string& bytes) {
           std::mt19937 random(7);
           for (char& byte : bytes) byte = static_cast<char>(random());
         });
       }},
      // What a runtime update leaves: an archive of the build before.
      {"MadeByAnotherBuild",
       [&] {
         // Alters one character of the first place where the version stands and keeps the length.
         // A version ending in 8 then ends in x, and one ending in x ends in y, so the text
         // differs whatever it was.
         rewrite([&vmVersion](std::string& bytes) {
           const auto at = bytes.find(vmVersion);
           // If the archive did not hold the version, the change would touch nothing and the case
           // would prove nothing. ASSERT is allowed in this lambda because it returns void, and it
           // leaves just the lambda.
           ASSERT_NE(at, std::string::npos);
           char& last = bytes[at + vmVersion.size() - 1];
           last = last == 'x' ? 'y' : 'x';
         });
       }},
      // Last: the bundle keeps the new jar.
      {"JarUpdated",
       [&] {
         // The note has to be complete on disk before jar reads it, which the closing of the
         // temporary stream ensures. Adding it changes the jar's size and modification time while
         // the probe's class stays the same, so the application must still run.
         std::ofstream(temp.path() / "notes.txt") << "a newer version\n";
         RunOptions update;
         update.arguments = {"--update",           "--file",   (app() / "Contents/Java/probe.jar").string(), "-C",
                             temp.path().string(), "notes.txt"};
         ASSERT_EQ(run(jdkHome() / "bin/jar", update).status, 0);
       }},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    // The previous damage may have removed the archive or left a spoiled one. remove accepts a
    // missing file, but copy_file would fail on an existing one, so this order serves both.
    fs::remove(archive);
    fs::copy_file(kept, archive);
    // The copy can carry over the permissions of the original, so write permission is added for
    // the damages that open the file for writing.
    fs::permissions(archive, fs::perms::owner_write, fs::perm_options::add);
    damage.apply();
    // Sharing is still expected after each damage, because the runtime falls back on its own
    // archive. Its loss would mean that the broken file had turned sharing off altogether.
    startsClean(true);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartupArchive,
    // The probe waits until it is ended, as a window would; the
    // launch above would not end if the argument had reached the
    // bundle. Training ends once it has settled, or when the time
    // runs out before, which the tool warns of.
    testing::Values(ArchiveCase{"ApplicationSettles", {"--archive-argument", "--wait"}, false, "app.jsa", ""},
                    ArchiveCase{"ApplicationEndedAfterTheTrainingTime",
                                {"--archive-argument", "--wait", "--archive-time", "5"},
                                false,
                                "app.jsa",
                                "make-bundle: warning: the application had not settled when "
                                "--archive-time ran out after 5 s"},
                    ArchiveCase{"AotCache", {"--archive-argument", "--wait"}, true, "app.aot", ""}),
    [](const auto& p) { return p.param.name; });

// The bundle is in place during the training run; when that fails, the old
// one returns, and the desktop entry, written only after the run, is not
// written at all.
TEST_F(MakeBundle, AFailedTrainingRunLeavesTheOldBundle) {
  // The old bundle carries the argument "old", by which the last check recognises it. The probe is
  // told to exit with 3 during training, and that number must reach the tool's message.
  const std::string jar = javaFixture("probe.jar").string();
  ASSERT_EQ(make({"--main-class", "probe.Probe", "--argument", "old", "-o", app().string(), jar}).status, 0);
  const auto made = make({"--main-class", "probe.Probe", "--archive", "--archive-argument", "--exit=3",
                          "--desktop-entry", (out() / "probe.desktop").string(), "--force", "-o", app().string(), jar});
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(made.err, "make-bundle: the training run ended with exit status 3; its output is in " + app().string() +
                          ".training.log\n");
  // The desktop entry was asked for inside this same folder, so one listing shows both that it was
  // not written and that the log was kept.
  EXPECT_EQ(entries(out()), (std::vector<std::string>{"Probe.app", "Probe.app.training.log"}));
  EXPECT_NE(readFile(out() / "Probe.app.training.log").find("arg:--exit=3\n"), std::string::npos);
  // No archive may have slipped into the old bundle's resources.
  EXPECT_EQ(entries(app() / "Contents/Resources"), std::vector<std::string>{"en.lproj"});
  EXPECT_EQ(probeValues(launch().out, "arg"), std::vector<std::string>{"old"});
}

// The Info.plist that reads the archive is the assembly's with the
// archive's options added: the icon and document types stay.
TEST_F(MakeBundle, AnArchivedBundleKeepsItsIconDocumentTypesAndDesktopEntry) {
  // Combines the options that write to Info.plist with --archive, because the archive's options
  // are added to that file in a further step that could lose the earlier entries.
  writeBytes(temp.path() / "icon.png", kPng);
  const fs::path entry = out() / "probe.desktop";
  const auto made =
      make({"--main-class", "probe.Probe", "--icon", (temp.path() / "icon.png").string(), "--document-type",
            "Probe text:txt", "--jvm-option", "-Dprobe.greeting=hello", "--desktop-entry", entry.string(), "--archive",
            "--archive-argument", "--wait", "-o", app().string(), javaFixture("probe.jar").string()});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  EXPECT_EQ(entries(out()), (std::vector<std::string>{"Probe.app", "probe.desktop"}));
  EXPECT_EQ(validationErrors(entry), "");
  // The names are compared in sorted order with capitals before small letters, hence Probe.png
  // ahead of app.jsa.
  EXPECT_EQ(entries(app() / "Contents/Resources"), (std::vector<std::string>{"Probe.png", "app.jsa", "en.lproj"}));
  EXPECT_EQ(entries(app() / "Contents"), (std::vector<std::string>{"Info.plist", "Java", "MacOS", "Resources"}));
  // The user's JVM option comes first and the archive's two follow. $APP_ROOT is stored
  // unexpanded, so the path of the archive does not tie the bundle to one folder, and the log
  // option keeps the runtime's messages about the archive out of the application's output.
  EXPECT_EQ(
      infoEntries(app(), {"CFBundleIconFile", "CFBundleDocumentTypes", "JVMOptions"}),
      plistBytes({{"CFBundleIconFile", PlistValue::str("Probe.png")},
                  {"CFBundleDocumentTypes", PlistValue::array({PlistValue::dict(
                                                {{"CFBundleTypeName", PlistValue::str("Probe text")},
                                                 {"CFBundleTypeRole", PlistValue::str("Viewer")},
                                                 {"CFBundleTypeExtensions", PlistValue::stringArray({"txt"})}})})},
                  {"JVMOptions", PlistValue::stringArray({"-Dprobe.greeting=hello",
                                                          "-XX:SharedArchiveFile=$APP_ROOT/Contents/Resources/app.jsa",
                                                          "-Xlog:cds*=off"})}}));
  const auto result = launch();
  EXPECT_EQ(probeProperty(result.out, "probe.greeting"), "hello");
  EXPECT_NE(probeProperty(result.out, "java.vm.info").value_or("").find("sharing"), std::string::npos);
}

// The status tells two kinds of failure apart: 2 for a command line that is wrong in itself, 1 for
// a request that fails on the files it names. With 2 the tool adds a line that points to --help,
// which the test appends by itself, so the table leaves it out.
struct BadInputCase {
  const char* name;
  std::vector<std::string> arguments;  // {out}, {jar} and {modjar} stand for paths
  int status;
  const char* message;  // the one line on standard error after "make-bundle: "
};

void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

class BadInput : public MakeBundle, public testing::WithParamInterface<BadInputCase> {};

TEST_P(BadInput, FailsWithOneClearMessageAndLeavesNothing) {
  // Everything the rows refer to is prepared for each of them, needed or not. Some of it is wrong
  // on purpose: a runtime with an empty lib folder, a jar that is no zip archive, and a bundle and
  // a desktop entry that already exist.
  fs::create_directories(out() / "Existing.app/Contents");
  fs::create_directories(out() / "no-runtime/lib");
  { std::ofstream(out() / "notes.jar") << "not a zip\n"; }
  // The first 20 of the image's 70 bytes. The signature that marks a PNG is whole, so the file is
  // recognised as one, but its header is not complete.
  writeBytes(out() / "cut.png", kPng.substr(0, 20));
  // Well-formed XML with a different root element, so looking for an XML declaration is not enough
  // to take it for an SVG image.
  writeBytes(out() / "page.svg", "<?xml version=\"1.0\"?>\n<html><body/></html>\n");
  writeBytes(out() / "Existing.desktop", "[Desktop Entry]\n");
  // Taken after the preparations, so that the listing at the end differs if the tool leaves
  // anything new, such as a staging folder, or removes something.
  const auto before = entries(out());
  std::vector<std::string> arguments;
  std::string message = GetParam().message;
  for (std::string argument : GetParam().arguments) {
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"{out}", out().string()},
          std::pair<std::string, std::string>{"{jar}", javaFixture("probe.jar").string()},
          std::pair<std::string, std::string>{"{modjar}", javaFixture("probe-module.jar").string()}}) {
      // Each search starts again from the front and ends when no placeholder is left, which relies
      // on the inserted paths not containing one. The braces are part of the name, so {jar} does
      // not match inside {modjar}.
      for (auto at = argument.find(name); at != std::string::npos; at = argument.find(name)) {
        argument.replace(at, name.size(), value);
      }
      // The message is expanded here as well, within the loop over the arguments. The first
      // argument already replaces everything in it, and later rounds find nothing to do.
      for (auto at = message.find(name); at != std::string::npos; at = message.find(name)) {
        message.replace(at, name.size(), value);
      }
    }
    arguments.push_back(argument);
  }
  const auto result = make(arguments);
  EXPECT_EQ(result.status, GetParam().status);
  const std::string hint = GetParam().status == 2 ? "Try 'make-bundle --help' for more information.\n" : "";
  EXPECT_EQ(result.err, "make-bundle: " + message + "\n" + hint);
  EXPECT_EQ(result.out, "");
  // Compares names only, so the contents of the existing bundle and the existing desktop entry are
  // checked separately below.
  EXPECT_EQ(entries(out()), before);
  EXPECT_TRUE(fs::is_empty(out() / "Existing.app/Contents"));
  EXPECT_EQ(readFile(out() / "Existing.desktop"), "[Desktop Entry]\n");
}

// Each row has one mistake and is otherwise usable, so the expected message can have no other
// cause. Some rows pin how a value is read: "1.21+" counts as major version 21, so a maximum of 17
// is too low and the message names 21. In TwoRuntimes, {out} is no runtime either, yet the clash
// of options is what must be reported.
INSTANTIATE_TEST_SUITE_P(
    Table, BadInput,
    testing::Values(
        BadInputCase{"MainClassInNoJar",
                     {"--main-class", "app.Missing", "-o", "{out}/Probe.app", "{jar}"},
                     1,
                     "the main class app.Missing is in none of the jars"},
        BadInputCase{"JarNotAZip",
                     {"--main-class", "probe.Probe", "-o", "{out}/Probe.app", "{jar}", "{out}/notes.jar"},
                     1,
                     "{out}/notes.jar is not a jar: it is not a zip archive"},
        BadInputCase{
            "RuntimeWithoutLibjli",
            {"--main-class", "probe.Probe", "--runtime-copy", "{out}/no-runtime", "-o", "{out}/Probe.app", "{jar}"},
            1,
            "{out}/no-runtime is not a Java runtime: it has no lib/libjli.so"},
        BadInputCase{"ExistingDestinationWithoutForce",
                     {"--main-class", "probe.Probe", "-o", "{out}/Existing.app", "{jar}"},
                     1,
                     "{out}/Existing.app exists; --force replaces it"},
        BadInputCase{"MainJarNamesNoMainClass",
                     {"--main-jar", "{modjar}", "-o", "{out}/Probe.app"},
                     1,
                     "{modjar} names no Main-Class in its manifest"},
        BadInputCase{"IconNotAnImage",
                     {"--main-class", "probe.Probe", "--icon", "{out}/notes.jar", "-o", "{out}/Probe.app", "{jar}"},
                     1,
                     "{out}/notes.jar is not an icon: it is not a PNG, SVG or XPM image"},
        BadInputCase{"IconPngCutShort",
                     {"--main-class", "probe.Probe", "--icon", "{out}/cut.png", "-o", "{out}/Probe.app", "{jar}"},
                     1,
                     "{out}/cut.png is not an icon: its PNG header is cut short or damaged"},
        BadInputCase{"IconXmlButNotSvg",
                     {"--main-class", "probe.Probe", "--icon", "{out}/page.svg", "-o", "{out}/Probe.app", "{jar}"},
                     1,
                     "{out}/page.svg is not an icon: it is XML but not an SVG image"},
        BadInputCase{"ExistingDesktopEntryWithoutForce",
                     {"--main-class", "probe.Probe", "--desktop-entry", "{out}/Existing.desktop", "-o",
                      "{out}/Probe.app", "{jar}"},
                     1,
                     "{out}/Existing.desktop exists; --force replaces it"},
        BadInputCase{"UnknownOption", {"--colour"}, 2, "unknown option --colour"},
        BadInputCase{"DocumentTypeWithoutExtensionsOrMimeTypes",
                     {"--main-class", "probe.Probe", "--document-type", "Text:", "-o", "{out}/Probe.app", "{jar}"},
                     2,
                     "--document-type takes NAME:EXTS[:MIMES[:ROLE]]"},
        BadInputCase{
            "DocumentTypeWithAnUnknownMediaType",
            {"--main-class", "probe.Probe", "--document-type", "Text:txt:txt/plain", "-o", "{out}/Probe.app", "{jar}"},
            2,
            "--document-type: txt/plain is not a MIME type"},
        BadInputCase{
            "DesktopEntryNotNamedDotDesktop",
            {"--main-class", "probe.Probe", "--desktop-entry", "{out}/probe.txt", "-o", "{out}/Probe.app", "{jar}"},
            2,
            "--desktop-entry takes a file name ending in .desktop"},
        BadInputCase{"TerminalWithoutDesktopEntry",
                     {"--main-class", "probe.Probe", "--terminal", "-o", "{out}/Probe.app", "{jar}"},
                     2,
                     "--terminal and --no-terminal need --desktop-entry, --install or --package"},
        BadInputCase{"InstallWithoutIdentifier",
                     {"--main-class", "probe.Probe", "--install", "-o", "{out}/Probe.app", "{jar}"},
                     2,
                     "--install needs an --identifier of letters, digits, '.', '-' and '_', such as com.example.App"},
        BadInputCase{
            "NoEntryPoint", {"-o", "{out}/Probe.app", "{jar}"}, 2, "give one of --main-class, --main-jar and --module"},
        BadInputCase{
            "TwoRuntimes",
            {"--main-class", "probe.Probe", "--jlink", "--runtime-copy", "{out}", "-o", "{out}/Probe.app", "{jar}"},
            2,
            "--runtime-copy and --jlink exclude each other"},
        BadInputCase{"NotAnAppName",
                     {"--main-class", "probe.Probe", "-o", "{out}/Probe", "{jar}"},
                     2,
                     "the bundle's name must end in .app"},
        BadInputCase{
            "TrainingTimeNotWholeSeconds",
            {"--main-class", "probe.Probe", "--archive", "--archive-time", "1.5", "-o", "{out}/Probe.app", "{jar}"},
            2,
            "--archive-time takes whole seconds from 1 to 86400"},
        BadInputCase{"MaximumVersionNotAMajorVersion",
                     {"--main-class", "probe.Probe", "--jvm-max-version", "21+", "-o", "{out}/Probe.app", "{jar}"},
                     2,
                     "--jvm-max-version takes a major Java version, such as 21"},
        BadInputCase{"MaximumVersionBelowJvmVersion",
                     {"--main-class", "probe.Probe", "--jvm-max-version", "17", "--jvm-version", "1.21+", "-o",
                      "{out}/Probe.app", "{jar}"},
                     2,
                     "--jvm-max-version must be at least 21, the major version of --jvm-version"},
        BadInputCase{"MaximumVersionBelowTheLaunchersMinimum",
                     {"--main-class", "probe.Probe", "--jvm-max-version", "6", "-o", "{out}/Probe.app", "{jar}"},
                     2,
                     "--jvm-max-version must be at least 7"},
        BadInputCase{"ArchiveWithSharingTurnedOff",
                     {"--main-class", "probe.Probe", "--archive", "--jvm-option", "-Xshare:off", "-o",
                      "{out}/Probe.app", "{jar}"},
                     2,
                     "--archive makes its own class-data options: leave out -Xshare:off"}),
    [](const auto& p) { return p.param.name; });

// The mount options take effect after the old bundle is on the file system. With "ro" nothing more
// can be written; with "rw" writing goes on until the 64 KiB are used up.
struct FileSystemCase {
  const char* name;
  const char* mount;    // the options the tiny file system is mounted again with
  const char* message;  // {dir} and {launcher} stand for paths
};

void PrintTo(const FileSystemCase& c, std::ostream* os) { *os << c.name; }

class UnwritableFileSystem : public MakeBundle, public testing::WithParamInterface<FileSystemCase> {};

// The destination is a file system of 64 KiB, too small for the launcher,
// mounted in a mount namespace of the tool's own so that the machine's
// mounts stay as they are, and so that neither root nor a normal user is
// needed. An old bundle is made on it first; then it is made read-only, or
// left to fill up.
TEST_P(UnwritableFileSystem, FailsWithItsReasonAndLeavesTheOldBundleAlone) {
  // Tries a mount in a new namespace first and skips the test where the system forbids it, as many
  // containers do. The trial mount disappears with its namespace when the command ends.
  const fs::path unshare = "/usr/bin/unshare";
  RunOptions probe;
  probe.arguments = {"--mount", "--map-root-user", "mount", "-t", "tmpfs", "-o", "ro", "tmpfs", tmp().string()};
  if (run(unshare, probe).status != 0) GTEST_SKIP() << "no mount namespaces here";
  RunOptions options;
  // The word "sh" after the script becomes $0, so $1 is the mount point, $2 the tool, $3 the jar
  // and $4 the mount options. If the preparation fails, the script exits with 99 before the tool
  // runs, and the missing output fails the test. The listing and the old Info.plist are printed by
  // the same shell, because the file system is gone once the namespace ends.
  options.arguments = {"--mount",
                       "--map-root-user",
                       "sh",
                       "-c",
                       "mount -t tmpfs -o size=64k tmpfs \"$1\" && mkdir -p \"$1/Probe.app/Contents\" && "
                       "echo old >\"$1/Probe.app/Contents/Info.plist\" && mount -o \"remount,$4\" tmpfs \"$1\" || "
                       "exit 99\n"
                       "\"$2\" --quiet --main-class probe.Probe --force -o \"$1/Probe.app\" \"$3\"\n"
                       "echo \"status $?\"; ls -A \"$1\"; cat \"$1/Probe.app/Contents/Info.plist\"",
                       "sh",
                       tmp().string(),
                       kTool.string(),
                       javaFixture("probe.jar").string(),
                       GetParam().mount};
  const auto result = run(unshare, options);
  std::string message = GetParam().message;
  for (const auto& [name, value] :
       {std::pair<std::string, std::string>{"{dir}", tmp().string()},
        std::pair<std::string, std::string>{"{launcher}", (fs::path(MAKE_BUNDLE_PARTS) / "launcher").string()}}) {
    // Replaces one occurrence of each placeholder, so a message may name each of them once at
    // most.
    if (const auto at = message.find(name); at != std::string::npos) message.replace(at, name.size(), value);
  }
  EXPECT_EQ(result.err, "make-bundle: " + message + "\n");
  // The tool's status is read from the script's output, since the script ends with the status of
  // cat. The listing shows the old bundle alone, without a staging folder, and "old" shows that
  // its content is unchanged.
  EXPECT_EQ(result.out, "status 1\nProbe.app\nold\n");
}

// The two rows fail at different points: the read-only file system as soon as something is to be
// written in the destination, the full one while the launcher is copied.
INSTANTIATE_TEST_SUITE_P(
    Table, UnwritableFileSystem,
    testing::Values(FileSystemCase{"ReadOnly", "ro", "cannot write in {dir}: Read-only file system"},
                    FileSystemCase{"Full", "rw", "cannot copy {launcher} to the bundle: No space left on device"}),
    [](const auto& p) { return p.param.name; });

struct IconCase {
  const char* name;
  const char* file;
  std::string bytes;
  const char* stored;  // the icon's name in Contents/Resources
};

void PrintTo(const IconCase& c, std::ostream* os) { *os << c.name; }

class Icon : public MakeBundle, public testing::WithParamInterface<IconCase> {};

// The stored name is made of the bundle's name and the extension of the format found in the
// content. The bytes must arrive unchanged, and Info.plist must name the same file.
TEST_P(Icon, GoesIntoTheResourcesUnderTheExtensionOfItsFormat) {
  writeBytes(temp.path() / GetParam().file, GetParam().bytes);
  const auto made = make({"--main-class", "probe.Probe", "--icon", (temp.path() / GetParam().file).string(), "-o",
                          app().string(), javaFixture("probe.jar").string()});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(entries(app() / "Contents/Resources"), (std::vector<std::string>{GetParam().stored, "en.lproj"}));
  EXPECT_EQ(readFile(app() / "Contents/Resources" / GetParam().stored), GetParam().bytes);
  EXPECT_EQ(infoEntries(app(), {"CFBundleIconFile"}),
            plistBytes({{"CFBundleIconFile", PlistValue::str(GetParam().stored)}}));
}

// The SVG row carries the file name "icon.image", so the extension given by the user cannot be
// what decides the format.
INSTANTIATE_TEST_SUITE_P(
    Table, Icon,
    testing::Values(IconCase{"Png", "icon.png", kPng, "Probe.png"},
                    IconCase{"SvgOfAnyName", "icon.image",
                             "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" "
                             "height=\"16\"><rect width=\"16\" height=\"16\"/></svg>\n",
                             "Probe.svg"},
                    IconCase{"Xpm", "icon.xpm",
                             "/* XPM */\nstatic char *icon[] = {\n\"2 1 1 1\",\n\"a c #FF0000\",\n\"aa\"};\n",
                             "Probe.xpm"}),
    [](const auto& p) { return p.param.name; });

// The bundle lies in a folder whose name holds what Exec must quote or
// escape. The file manager's side is played by GLib's launcher of desktop
// entries (gio launch). GLib checks the program before it launches it
// without undoing the %% of a literal %, so that one is in the folder of the
// installed entries' tests instead, which desktop-file-validate checks. The
// console probe's entry says Terminal=false, or GLib would look for a
// terminal to start it in.
TEST_F(MakeBundle, DesktopEntryValidatesAndHandsOpenedFilesToTheBundle) {
  // The bundle is not at app(), so it is started through the desktop entry and not with launch().
  const fs::path folder = out() / "Ünïcødé \"double\" 'single' $HOME `date` back\\slash";
  const fs::path bundle = folder / "Probe.app";
  const fs::path entry = folder / "probe.desktop";
  // The blank and the $1 would split or alter the path if it passed through a shell unquoted on
  // its way to the probe.
  const fs::path document = temp.path() / "a document $1.txt";
  fs::create_directories(folder);
  writeBytes(temp.path() / "icon.png", kPng);
  writeBytes(document, "text\n");
  // The fields of a document type are name, extensions, MIME types and role, separated by colons.
  // "Pictures::image/png" leaves the extensions empty and the role out, so its dictionary below
  // has no extensions and the role Viewer.
  const auto made =
      make({"--main-jar", javaFixture("probe.jar").string(), "--icon", (temp.path() / "icon.png").string(),
            "--document-type", "Probe text:txt,probe:text/plain,application/x-probe:Editor", "--document-type",
            "Pictures::image/png", "--desktop-entry", entry.string(), "--category", "Utility", "--comment",
            "Prints what it gets", "--no-terminal", "-o", bundle.string()});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(validationErrors(entry), "");

  auto keys = desktopEntryKeys(entry);
  EXPECT_EQ(keys["Icon"], (bundle / "Contents/Resources/Probe.png").string());
  // The MIME types of both document types are joined in the order given, each followed by a
  // semicolon, as the desktop entry format writes lists.
  EXPECT_EQ(keys["MimeType"], "text/plain;application/x-probe;image/png;");
  // Java's AWT names its windows after the main class with hyphens for the dots, so probe.Probe,
  // which the tool has to take from the jar's manifest here, becomes probe-Probe.
  EXPECT_EQ(keys["StartupWMClass"], "probe-Probe");
  EXPECT_EQ(keys["Name"], "Probe");
  EXPECT_EQ(
      infoEntries(bundle, {"CFBundleIconFile", "CFBundleDocumentTypes"}),
      plistBytes({{"CFBundleIconFile", PlistValue::str("Probe.png")},
                  {"CFBundleDocumentTypes",
                   PlistValue::array(
                       {PlistValue::dict({{"CFBundleTypeName", PlistValue::str("Probe text")},
                                          {"CFBundleTypeRole", PlistValue::str("Editor")},
                                          {"CFBundleTypeExtensions", PlistValue::stringArray({"txt", "probe"})},
                                          {"CFBundleTypeMIMETypes",
                                           PlistValue::stringArray({"text/plain", "application/x-probe"})}}),
                        PlistValue::dict({{"CFBundleTypeName", PlistValue::str("Pictures")},
                                          {"CFBundleTypeRole", PlistValue::str("Viewer")},
                                          {"CFBundleTypeMIMETypes", PlistValue::stringArray({"image/png"})}})})}}));

  RunOptions options = launchOptions();
  options.arguments = {"launch", entry.string(), document.string()};
  const auto opened = run("/usr/bin/gio", options);
  // Exactly one argument, equal to the document's path, shows that neither the quoting of the
  // program nor that of the file went wrong. The library path below tells that it was the bundle
  // in the oddly named folder that ran.
  EXPECT_EQ(probeValues(opened.out, "arg"), std::vector<std::string>{document.string()}) << opened.err;
  EXPECT_EQ(probeProperty(opened.out, "java.library.path"), (bundle / "Contents/MacOS").string());
}

struct InstallCase {
  const char* name;
  std::optional<std::string> dataHome;  // XDG_DATA_HOME; {temp} stands for the test's folder
  const char* applications;             // where the entry goes, in the test's folder
};

void PrintTo(const InstallCase& c, std::ostream* os) { *os << c.name; }

class Install : public MakeBundle, public testing::WithParamInterface<InstallCase> {};

// The file is named after the identifier and not after the bundle, so making the bundle again
// replaces the entry and does not add a second one.
TEST_P(Install, PutsTheEntryInTheUsersApplicationsFolder) {
  // XDG_DATA_HOME is given without a value, so that one set on the machine does not decide where
  // the entry goes.
  std::map<std::string, std::optional<std::string>> env{{"HOME", home().string()}, {"XDG_DATA_HOME", std::nullopt}};
  if (GetParam().dataHome) {
    std::string dataHome = *GetParam().dataHome;
    // The 6 characters of "{temp}" are replaced only at the start. The plain "data" of the last
    // row stays relative, which is the point of that row.
    if (dataHome.starts_with("{temp}")) dataHome.replace(0, 6, temp.path().string());
    env["XDG_DATA_HOME"] = dataHome;
  }
  const fs::path bundle = out() / "100% sure/Probe.app";
  fs::create_directories(bundle.parent_path());
  const std::vector<std::string> arguments{
      "--main-class", "probe.Probe", "--identifier",  "com.example.Probe",
      "--install",    "-o",          bundle.string(), javaFixture("probe.jar").string()};
  const auto made = make(arguments, env);
  ASSERT_EQ(made.status, 0) << made.err;
  const fs::path applications = temp.path() / GetParam().applications;
  EXPECT_EQ(entries(applications), std::vector<std::string>{"com.example.Probe.desktop"});
  const fs::path entry = applications / "com.example.Probe.desktop";
  EXPECT_EQ(validationErrors(entry), "");
  // A percent sign begins a field code in Exec, so the folder "100% sure" is written with two of
  // them, and the blank calls for quotes. %F stands outside the quotes, since a field code must
  // not be quoted.
  EXPECT_EQ(desktopEntryKeys(entry)["Exec"],
            "\"" + out().string() + "/100%% sure/Probe.app/Contents/MacOS/launcher\" %F");

  std::vector<std::string> again = arguments;
  // The option goes in front of the others. Without it the second run would stop at the existing
  // bundle.
  again.insert(again.begin(), "--force");
  const auto remade = make(again, env);
  EXPECT_EQ(remade.status, 0) << remade.err;
  EXPECT_EQ(entries(applications), std::vector<std::string>{"com.example.Probe.desktop"});
}

// The XDG base directory specification has relative paths ignored, so the row with "data" must end
// in the same folder as the one with no value at all.
INSTANTIATE_TEST_SUITE_P(Table, Install,
                         testing::Values(InstallCase{"DataHome", "{temp}/data", "data/applications"},
                                         InstallCase{"NoDataHome", std::nullopt, "home/.local/share/applications"},
                                         InstallCase{"RelativeDataHomeIgnored", "data",
                                                     "home/.local/share/applications"}),
                         [](const auto& p) { return p.param.name; });

// What the tool is doing when the signal comes.
enum class Stage {
  runtimeCopy,  // copying the real JDK into the bundle
  jlinkWrites,  // running a jlink that writes into the bundle until stopped
  trainingRun,  // running the new bundle in place, which waits until it is ended
};

struct InterruptionCase {
  const char* name;
  int signal;
  Stage stage;
};

void PrintTo(const InterruptionCase& c, std::ostream* os) { *os << c.name; }

class Interruption : public MakeBundle, public testing::WithParamInterface<InterruptionCase> {
 protected:
  // Whether the run got as far as the stage, within a minute: a runtime in
  // the staging folder, or the probe's report in the training run's output
  // in the folder of the archive's work.
  bool underway(Stage stage) {
    // Looks 60,000 times with a pause of 1 ms, so it gives up after a minute at the earliest. The
    // pause is short because the signal has to come while the tool is still in the stage.
    for (int i = 0; i < 60'000; ++i) {
      for (const auto& name : entries(out())) {
        // The work folders are hidden ones beside the bundle, named after it with something
        // appended. The finished Probe.app does not begin with a dot and is passed over.
        if (!name.starts_with(".Probe.app.")) continue;
        const fs::path folder = out() / name;
        // For the training run the folder alone is not enough. The probe's line shows that the
        // application itself is running and waiting, which is when the new bundle stands in the
        // old one's place.
        if (stage == Stage::trainingRun
                ? fs::exists(folder / "training.txt") &&
                      readFile(folder / "training.txt").find("arg:--wait\n") != std::string::npos
                : fs::exists(folder / "Contents/PlugIns/runtime/Contents/Home")) {
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_P(Interruption, RemovesTheStagingFolderAndEndsByTheSignal) {
  const std::string jar = javaFixture("probe.jar").string();
  // An old bundle has to exist so that the end of the test can show that it survived. The new one
  // is given a different argument, so its Info.plist could not pass for the old one's.
  ASSERT_EQ(make({"--main-class", "probe.Probe", "-o", app().string(), jar}).status, 0);
  const std::string oldInfo = readFile(app() / "Contents/Info.plist");
  // Quiet: the signal ends the tool without a word.
  std::vector<std::string> arguments{"--quiet", "--main-class", "probe.Probe", "--argument",
                                     "new",     "--force",      "-o",          app().string()};
  switch (GetParam().stage) {
    case Stage::runtimeCopy:
      arguments.insert(arguments.end(), {"--runtime-copy", jdkHome().string()});
      break;
    case Stage::jlinkWrites:
      arguments.insert(arguments.end(),
                       {"--jlink", "--jdk", standInJdk(temp.path()).string(), "--add-modules", "java.base"});
      break;
    case Stage::trainingRun:
      // Without its performance data the runtime killed with the tool
      // leaves no file in /tmp.
      arguments.insert(arguments.end(), {"--archive", "--archive-argument", "--wait", "--archive-time", "600",
                                         "--jvm-option", "-XX:-UsePerfData"});
      break;
  }
  arguments.push_back(jar);
  const fs::path log = temp.path() / "tool.log";
  // Starts the tool without waiting for it, because the test has to act while it runs. Its output
  // goes to a log outside out(), so the listings of that folder are not affected.
  Started tool(arguments, log, launchOptions().env);
  // Without having reached the stage the test would show nothing about it, so it stops here and
  // sends no signal.
  ASSERT_TRUE(underway(GetParam().stage));
  tool.signal(GetParam().signal);
  // Follows the shells' convention for a program ended by a signal: SIGINT, number 2, gives 130
  // and SIGTERM, number 15, gives 143.
  EXPECT_EQ(tool.wait(), 128 + GetParam().signal);
  EXPECT_EQ(readFile(log), "");
  // Time for a program the run started to write again, were it still running.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // No process may still refer to the folder. A jlink or a trained application that outlived the
  // tool would appear here, and could put files back after the cleanup.
  EXPECT_EQ(programsNaming(out()), (std::map<pid_t, std::string>{}));
  // Checked after the pause, so files written late by a leftover program would be noticed too.
  EXPECT_EQ(entries(out()), std::vector<std::string>{"Probe.app"});
  EXPECT_EQ(readFile(app() / "Contents/Info.plist"), oldInfo);
}

// Covers three signals and each of the stages. Copying is interrupted by two different signals,
// the other stages by one each.
INSTANTIATE_TEST_SUITE_P(Table, Interruption,
                         testing::Values(InterruptionCase{"TermDuringRuntimeCopy", SIGTERM, Stage::runtimeCopy},
                                         InterruptionCase{"CtrlCDuringRuntimeCopy", SIGINT, Stage::runtimeCopy},
                                         InterruptionCase{"HangupWhileJlinkWrites", SIGHUP, Stage::jlinkWrites},
                                         // The new bundle is in place then; the old one returns.
                                         InterruptionCase{"CtrlCDuringTheTrainingRun", SIGINT, Stage::trainingRun}),
                         [](const auto& p) { return p.param.name; });

// Neither call names an entry point or an output, which the tool otherwise refuses with status 2,
// so both options have to be answered before the command line is checked for completeness.
TEST_F(MakeBundle, HelpAndVersionGoToStandardOutput) {
  const auto help = make({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: make-bundle ")) << help.out;
  // The options are searched together with the names of their values, so the help has to keep to
  // these exact spellings.
  for (const char* option : {"--runtime-copy JDK", "--icon FILE", "--document-type NAME:EXTS[:MIMES[:ROLE]]",
                             "--desktop-entry FILE.desktop", "--install", "--archive-time SECONDS"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const auto version = make({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "make-bundle 1.0.0\n");
}

}  // namespace
}  // namespace e2e
