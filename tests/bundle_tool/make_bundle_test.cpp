#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support.hpp"

namespace e2e {
namespace {

const fs::path kTool = MAKE_BUNDLE_BINARY;

// A folder for the bundles, a home folder for the user, and the machine's
// JDK where the bundle's java_home scans for installed ones.
class MakeBundle : public testing::Test {
 protected:
  MakeBundle() {
    fs::create_directories(home());
    fs::create_directories(tmp());
    fs::create_directories(temp.path() / "jvm");
    fs::create_directory_symlink(jdkHome(), temp.path() / "jvm/java-17-openjdk-amd64");
  }

  [[nodiscard]] fs::path home() const { return temp.path() / "home"; }
  [[nodiscard]] fs::path tmp() const { return temp.path() / "tmp"; }
  [[nodiscard]] fs::path out() const { return temp.path() / "out"; }
  [[nodiscard]] fs::path app() const { return out() / "Probe.app"; }

  // The tool's training runs launch the bundle as users do.
  [[nodiscard]] RunOptions environment() const {
    RunOptions options;
    options.env.emplace("HOME", home().string());
    options.env.emplace("TMPDIR", tmp().string());
    options.env.emplace("JAVA_HOME_SCAN_DIRS", (temp.path() / "jvm").string());
    return options;
  }

  RunResult make(const std::vector<std::string>& arguments) {
    fs::create_directories(out());
    RunOptions options = environment();
    options.arguments = arguments;
    return run(kTool, options);
  }

  RunResult launch(const std::string& executable = "launcher") {
    return run(app() / "Contents/MacOS" / executable, environment());
  }

  // What a folder holds, hidden entries included; nothing when it is missing.
  [[nodiscard]] static std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir temp;
};

struct RuntimeCase {
  const char* name;
  std::vector<std::string> arguments;  // what to start and the runtime
  const char* home;                    // java.home relative to the bundle; empty: the machine's JDK
  const char* module;                  // the module the probe runs in
};

void PrintTo(const RuntimeCase& c, std::ostream* os) { *os << c.name; }

class MadeBundleStarts : public MakeBundle, public testing::WithParamInterface<RuntimeCase> {};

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
  for (auto argument : GetParam().arguments) {
    const auto at = argument.find("{jdk}");
    if (at != std::string::npos) argument.replace(at, 5, jdkHome().string());
    const auto fixture = argument.find("{fixtures}/");
    if (fixture != std::string::npos) argument = javaFixture(argument.substr(fixture + 11)).string();
    arguments.push_back(argument);
  }
  const auto made = make(arguments);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out + made.err, "");
  EXPECT_EQ(entries(app() / "Contents/PlugIns"),
            *GetParam().home == '\0' ? std::vector<std::string>{} : std::vector<std::string>{"runtime"});

  const auto result = launch();
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string bundle = app().string();
  EXPECT_EQ(probeValues(result.out, "arg"), (std::vector<std::string>{"first", "two words"}));
  EXPECT_EQ(probeValues(result.out, "module"), std::vector<std::string>{GetParam().module});
  EXPECT_EQ(probeProperty(result.out, "probe.root"), bundle);
  EXPECT_EQ(probeProperty(result.out, "probe.greeting"), "hello");
  EXPECT_EQ(probeProperty(result.out, "user.dir"), bundle + "/Contents/Resources");
  EXPECT_EQ(probeProperty(result.out, "java.library.path"), bundle + "/Contents/MacOS");
  EXPECT_EQ(probeProperty(result.out, "java.home"),
            *GetParam().home == '\0' ? jdkHome().string() : bundle + "/" + GetParam().home);
}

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

TEST_F(MakeBundle, LaunchErrorsSpeakEnglishWithTheApplicationsName) {
  const auto made = make({"--main-class", "probe.Probe", "--name", "Probe 100%", "--jvm-version", "99", "--executable",
                          "probe", "-o", app().string(), javaFixture("probe.jar").string()});
  ASSERT_EQ(made.status, 0) << made.err;
  const auto result = launch("probe");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Probe 100% needs Java 99 or later.\n");
}

TEST_F(MakeBundle, ForceReplacesTheOldBundleWhole) {
  const std::string jar = javaFixture("probe.jar").string();
  ASSERT_EQ(make({"--main-class", "probe.Probe", "--argument", "old", "-o", app().string(), jar}).status, 0);
  fs::create_directories(app() / "Contents/Stale");
  const auto made = make({"--main-class", "probe.Probe", "--argument", "new", "--force", "-o", app().string(), jar});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_FALSE(fs::exists(app() / "Contents/Stale"));
  EXPECT_EQ(entries(out()), std::vector<std::string>{"Probe.app"});
  EXPECT_EQ(probeValues(launch().out, "arg"), std::vector<std::string>{"new"});
}

// The newest installed JDK of Java 24 or later, which makes an AOT cache.
std::optional<fs::path> aotCacheJdk() {
  std::optional<fs::path> newest;
  int newestMajor = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/usr/lib/jvm", error)) {
    const std::string release = fs::exists(entry.path() / "release") ? readFile(entry.path() / "release") : "";
    const auto at = release.find("JAVA_VERSION=\"");
    if (at == std::string::npos) continue;
    const int major = std::atoi(release.c_str() + at + 14);
    if (major >= 24 && major > newestMajor) {
      newest = entry.path();
      newestMajor = major;
    }
  }
  return newest;
}

// Whether every line of standard output is one the probe prints: anything
// else came from the runtime.
bool onlyProbeLines(const std::string& out) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const auto prefix = line.substr(0, line.find(':'));
    if (line.find(':') == std::string::npos ||
        !std::set<std::string>{"entry", "module", "maxMemory", "arg", "prop", "env"}.contains(prefix)) {
      return false;
    }
  }
  return true;
}

struct ArchiveCase {
  const char* name;
  std::vector<std::string> arguments;  // for the training run
  bool aotCache;                       // made by a JDK of Java 24 or later, if the machine has one
  const char* archive;                 // in Contents/Resources
};

void PrintTo(const ArchiveCase& c, std::ostream* os) { *os << c.name; }

class StartupArchive : public MakeBundle, public testing::WithParamInterface<ArchiveCase> {};

// A bundle's launch must not depend on its archive: whatever became of it,
// the application starts, with nothing of the runtime's on its output. On
// these runtimes an archive they pass over leaves them without class-data
// sharing, which "java.vm.info" tells.
TEST_P(StartupArchive, ServesTheApplicationAndADamagedOneIsPassedOverSilently) {
  const fs::path jar = javaFixture("probe.jar");
  std::vector<std::string> arguments{"--main-class", "probe.Probe", "--archive", "-o", app().string(), jar.string()};
  if (GetParam().aotCache) {
    const auto jdk = aotCacheJdk();
    if (!jdk) GTEST_SKIP() << "no JDK of Java 24 or later in /usr/lib/jvm";
    fs::create_directory_symlink(*jdk, temp.path() / "jvm/latest");
    arguments.insert(arguments.end(), {"--jvm-version", "24"});
  }
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const auto made = make(arguments);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out + made.err, "");
  EXPECT_EQ(entries(out()), std::vector<std::string>{"Probe.app"});
  const fs::path archive = app() / "Contents/Resources" / GetParam().archive;
  ASSERT_TRUE(fs::is_regular_file(archive));

  RunOptions classLoading = environment();
  classLoading.env.emplace("JAVA_TOOL_OPTIONS", "-Xlog:class+load");
  EXPECT_NE(run(app() / "Contents/MacOS/launcher", classLoading).out.find("probe.Probe source: shared objects file"),
            std::string::npos);
  const auto startsClean = [this](std::optional<bool> sharing) {
    const auto result = launch();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(onlyProbeLines(result.out)) << result.out;
    EXPECT_EQ(probeValues(result.out, "arg"), std::vector<std::string>{});
    if (sharing) {
      EXPECT_EQ(probeProperty(result.out, "java.vm.info").value_or("").find("sharing") != std::string::npos, *sharing);
    }
    return result;
  };
  const std::string vmVersion = probeProperty(startsClean(true).out, "java.vm.version").value_or("?");

  const fs::path kept = temp.path() / "kept-archive";
  fs::copy_file(archive, kept);
  const auto rewrite = [&archive](const std::function<void(std::string&)>& change) {
    std::string bytes = readFile(archive);
    change(bytes);
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
  };
  struct Damage {
    const char* name;
    std::function<void()> apply;
    std::optional<bool> sharing;  // nullopt: up to the runtime
  };
  const std::vector<Damage> damages{
      {"Missing", [&] { fs::remove(archive); }, false},
      {"Truncated", [&] { fs::resize_file(archive, fs::file_size(archive) / 2); }, false},
      {"RandomBytes",
       [&] {
         rewrite([](std::string& bytes) {
           std::mt19937 random(7);
           for (char& byte : bytes) byte = static_cast<char>(random());
         });
       },
       false},
      // What a runtime update leaves: an archive of the build before.
      {"MadeByAnotherBuild",
       [&] {
         rewrite([&vmVersion](std::string& bytes) {
           const auto at = bytes.find(vmVersion);
           ASSERT_NE(at, std::string::npos);
           char& last = bytes[at + vmVersion.size() - 1];
           last = last == 'x' ? 'y' : 'x';
         });
       },
       false},
      // Last: the bundle keeps the new jar. Java 25 before 25.0.4 does not
      // notice and keeps using its AOT cache.
      {"JarUpdated",
       [&] {
         std::ofstream(temp.path() / "notes.txt") << "a newer version\n";
         RunOptions update;
         update.arguments = {"--update",           "--file",   (app() / "Contents/Java/probe.jar").string(), "-C",
                             temp.path().string(), "notes.txt"};
         ASSERT_EQ(run(jdkHome() / "bin/jar", update).status, 0);
       },
       GetParam().aotCache ? std::nullopt : std::optional(false)},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    fs::remove(archive);
    fs::copy_file(kept, archive);
    fs::permissions(archive, fs::perms::owner_write, fs::perm_options::add);
    damage.apply();
    startsClean(damage.sharing);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StartupArchive,
                         testing::Values(ArchiveCase{"ApplicationEndsByItself", {}, false, "app.jsa"},
                                         // The probe waits until it is ended, as a window would; the
                                         // launch above would not end if the argument had reached
                                         // the bundle.
                                         ArchiveCase{"ApplicationEndedAfterTheTrainingTime",
                                                     {"--archive-argument", "--wait", "--archive-time", "5"},
                                                     false,
                                                     "app.jsa"},
                                         ArchiveCase{"AotCache", {}, true, "app.aot"}),
                         [](const auto& p) { return p.param.name; });

// The bundle is in place during the training run; when that fails, the old
// one returns.
TEST_F(MakeBundle, AFailedTrainingRunLeavesTheOldBundle) {
  const std::string jar = javaFixture("probe.jar").string();
  ASSERT_EQ(make({"--main-class", "probe.Probe", "--argument", "old", "-o", app().string(), jar}).status, 0);
  const auto made = make({"--main-class", "probe.Probe", "--archive", "--archive-argument", "--exit=3", "--force", "-o",
                          app().string(), jar});
  EXPECT_EQ(made.status, 1);
  EXPECT_TRUE(made.err.starts_with("make-bundle: the training run ended with exit status 3: ")) << made.err;
  EXPECT_EQ(entries(out()), std::vector<std::string>{"Probe.app"});
  EXPECT_EQ(entries(app() / "Contents/Resources"), std::vector<std::string>{"en.lproj"});
  EXPECT_EQ(probeValues(launch().out, "arg"), std::vector<std::string>{"old"});
}

struct BadInputCase {
  const char* name;
  std::vector<std::string> arguments;  // {out}, {jar} and {fixtures}/NAME stand for paths
  int status;
  const char* message;  // the one line on standard error after "make-bundle: "
};

void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

class BadInput : public MakeBundle, public testing::WithParamInterface<BadInputCase> {};

TEST_P(BadInput, FailsWithOneClearMessageAndLeavesNothing) {
  fs::create_directories(out() / "Existing.app/Contents");
  fs::create_directories(out() / "no-runtime/lib");
  { std::ofstream(out() / "notes.jar") << "not a zip\n"; }
  const auto before = entries(out());
  std::vector<std::string> arguments;
  std::string message = GetParam().message;
  for (std::string argument : GetParam().arguments) {
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"{out}", out().string()},
          std::pair<std::string, std::string>{"{jar}", javaFixture("probe.jar").string()}}) {
      for (auto at = argument.find(name); at != std::string::npos; at = argument.find(name)) {
        argument.replace(at, name.size(), value);
      }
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
  EXPECT_EQ(entries(out()), before);
  EXPECT_TRUE(fs::is_empty(out() / "Existing.app/Contents"));
}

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
        BadInputCase{"UnknownOption", {"--colour"}, 2, "unknown option --colour"},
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
        BadInputCase{"ArchiveWithSharingTurnedOff",
                     {"--main-class", "probe.Probe", "--archive", "--jvm-option", "-Xshare:off", "-o",
                      "{out}/Probe.app", "{jar}"},
                     2,
                     "--archive makes its own class-data options: leave out -Xshare:off"}),
    [](const auto& p) { return p.param.name; });

// The read-only folder is a file system mounted in a mount namespace of the
// tool's own, so the machine's mounts stay as they are.
TEST_F(MakeBundle, ReadOnlyFileSystemFailsWithItsReason) {
  const fs::path unshare = "/usr/bin/unshare";
  RunOptions probe;
  probe.arguments = {"--mount", "--map-root-user", "mount", "-t", "tmpfs", "-o", "ro", "tmpfs", tmp().string()};
  if (run(unshare, probe).status != 0) GTEST_SKIP() << "no mount namespaces here";
  RunOptions options;
  options.arguments = {"--mount",
                       "--map-root-user",
                       "sh",
                       "-c",
                       "mount -t tmpfs -o ro tmpfs \"$1\" && exec \"$2\" --main-class probe.Probe -o \"$1/Probe.app\" "
                       "\"$3\"",
                       "sh",
                       tmp().string(),
                       kTool.string(),
                       javaFixture("probe.jar").string()};
  const auto result = run(unshare, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "make-bundle: cannot write in " + tmp().string() + ": Read-only file system\n");
}

TEST_F(MakeBundle, HelpAndVersionGoToStandardOutput) {
  const auto help = make({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: make-bundle ")) << help.out;
  EXPECT_NE(help.out.find("--runtime-copy JDK"), std::string::npos);
  EXPECT_NE(help.out.find("--archive-time SECONDS"), std::string::npos);
  const auto version = make({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "make-bundle 1.0.0\n");
}

}  // namespace
}  // namespace e2e
