#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shared_bundles.hpp"
#include "support.hpp"
#include "tool_support.hpp"

namespace e2e {
namespace {

const fs::path kTool = MAKE_BUNDLE_BINARY;

// The runtime's crash reports under the folder, recursively.
std::set<fs::path> crashReports(const fs::path& folder, bool recursive) {
  std::set<fs::path> reports;
  std::error_code error;
  const auto collect = [&reports](const fs::directory_entry& entry) {
    if (entry.path().filename().string().starts_with("hs_err")) reports.insert(entry.path());
  };
  if (recursive) {
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) collect(entry);
  } else {
    for (const auto& entry : fs::directory_iterator(folder, error)) collect(entry);
  }
  return reports;
}

struct RuntimeCase {
  const char* name;
  bool aotCache;        // made by a JDK of Java 24 or later, if the machine has one
  const char* archive;  // in Contents/Resources
};
void PrintTo(const RuntimeCase& c, std::ostream* os) { *os << c.name; }

// A bundle of the probe with its archive, made as users make it, on the
// runtime of the case.
class DamagedArchive : public testing::TestWithParam<RuntimeCase> {
 protected:
  DamagedArchive() {
    fs::create_directories(home());
    fs::create_directories(temp.path() / "tmp");
    scannedJdks(temp.path());
  }

  [[nodiscard]] fs::path home() const { return temp.path() / "home"; }
  [[nodiscard]] fs::path app() const { return temp.path() / "Probe.app"; }
  [[nodiscard]] fs::path archive() const { return app() / "Contents/Resources" / GetParam().archive; }
  [[nodiscard]] fs::path classLog() const { return temp.path() / "classes.log"; }

  [[nodiscard]] RunOptions launchOptions() const {
    RunOptions options;
    options.env.emplace("HOME", home().string());
    options.env.emplace("TMPDIR", (temp.path() / "tmp").string());
    options.env.emplace("JAVA_HOME_SCAN_DIRS", (temp.path() / "jvm").string());
    return options;
  }

  // The runtime's folder, once the bundle is made. Without more arguments,
  // the AOT cache's bundle is the one the start-up archive's tests read too.
  std::optional<fs::path> makeBundle(const std::vector<std::string>& more = {}) {
    if (GetParam().aotCache && more.empty()) {
      const auto jdk = aotCacheJdk();
      const auto shared = aotCacheProbe();
      if (!jdk || !shared) return std::nullopt;
      fs::create_directory_symlink(*jdk, temp.path() / "jvm/latest");
      copyShared(shared->out, temp.path());
      EXPECT_EQ(shared->made.status, 0) << shared->made.err;
      madeOutput = shared->made.err;
      return jdk;
    }
    // Kept open, as a window would keep it: a probe that ended by itself
    // would train too little to keep.
    std::vector<std::string> arguments{
        "--main-class", "probe.Probe", "--archive",    "--archive-argument",
        "--wait",       "-o",          app().string(), javaFixture("probe.jar").string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    fs::path runtime = jdkHome();
    if (GetParam().aotCache) {
      const auto jdk = aotCacheJdk();
      if (!jdk) return std::nullopt;
      runtime = *jdk;
      fs::create_directory_symlink(*jdk, temp.path() / "jvm/latest");
      arguments.insert(arguments.end(), {"--jvm-version", "24"});
    }
    RunOptions options = launchOptions();
    options.arguments = arguments;
    const auto made = run(kTool, options);
    EXPECT_EQ(made.status, 0) << made.err;
    madeOutput = made.err;
    return runtime;
  }

  // Launches the bundle with the runtime's class loading logged to a file,
  // and tells where the probe's class came from.
  std::string launchedProbeSource(const std::optional<fs::path>& bundle = std::nullopt) {
    RunOptions options = launchOptions();
    const std::string tool = "-Xlog:class+load:file=" + classLog().string();
    options.env.emplace("JAVA_TOOL_OPTIONS", tool);
    options.timeoutSeconds = 60;
    const auto started = std::chrono::steady_clock::now();
    const auto result = run(bundle.value_or(app()) / "Contents/MacOS/launcher", options);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(45));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "Picked up JAVA_TOOL_OPTIONS: " + tool + "\n");
    EXPECT_TRUE(probeProperty(result.out, "java.vm.info")) << result.out;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_FALSE(line.starts_with("[")) << "the runtime's own output: " << line;
    }
    std::istringstream loaded(readFile(classLog()));
    fs::remove(classLog());
    for (std::string line; std::getline(loaded, line);) {
      const auto at = line.find(" probe.Probe source: ");
      if (at != std::string::npos) return line.substr(at + 21);
    }
    return "";
  }

  TemporaryFolder temp;
  std::string madeOutput;  // the tool's standard error
};

void invert(const fs::path& file, std::uint64_t offset, std::size_t count) {
  std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
  std::string bytes(count, '\0');
  stream.seekg(static_cast<std::streamoff>(offset));
  stream.read(bytes.data(), static_cast<std::streamsize>(count));
  for (char& byte : bytes) byte = static_cast<char>(~byte);
  stream.seekp(static_cast<std::streamoff>(offset));
  stream.write(bytes.data(), static_cast<std::streamsize>(count));
}

// Whatever became of the archive, the application starts as usual, without
// it, in bounded time, and the runtime leaves no crash report: damaged
// archives crash the runtime, a FIFO stalls it, and the AOT cache of Java 25
// runs the classes of a jar that has since been replaced.
TEST_P(DamagedArchive, NeverStopsCrashesOrStallsTheApplication) {
  const auto runtime = makeBundle();
  if (!runtime) GTEST_SKIP() << "no JDK of Java 24 or later in /usr/lib/jvm";
  ASSERT_TRUE(fs::is_regular_file(archive()));
  EXPECT_EQ(launchedProbeSource(), "shared objects file");
  const std::set<fs::path> reportsBefore = crashReports("/tmp", false);

  const fs::path kept = temp.path() / "kept-archive";
  fs::copy_file(archive(), kept);
  const std::uint64_t size = fs::file_size(kept);
  const fs::path jar = app() / "Contents/Java/probe.jar";
  struct Damage {
    std::string name;
    std::function<void()> apply;
  };
  std::vector<Damage> damages;
  for (const std::uint64_t offset :
       {std::uint64_t{0}, std::uint64_t{64}, std::uint64_t{4096}, size / 4, size / 2, size * 3 / 4, size - 64}) {
    damages.push_back(
        {"64 bytes inverted at " + std::to_string(offset), [&, offset] { invert(archive(), offset, 64); }});
  }
  damages.push_back({"one header byte changed", [&] { invert(archive(), 12, 1); }});
  damages.push_back({"truncated", [&] { fs::resize_file(archive(), size / 2); }});
  damages.push_back({"replaced by the runtime's own archive", [&] {
                       fs::remove(archive());
                       fs::copy_file(*runtime / "lib/server/classes.jsa", archive());
                     }});
  damages.push_back({"a FIFO", [&] {
                       fs::remove(archive());
                       ASSERT_EQ(::mkfifo(archive().c_str(), 0600), 0);
                     }});
  damages.push_back({"a folder", [&] {
                       fs::remove(archive());
                       fs::create_directory(archive());
                     }});
  // Last: the bundle keeps the new jar.
  damages.push_back({"a jar replaced in place", [&] {
                       std::ofstream(temp.path() / "notes.txt") << "a newer version\n";
                       RunOptions update;
                       update.arguments = {"--update", "--file", jar.string(), "-C", temp.path().string(), "notes.txt"};
                       ASSERT_EQ(run(jdkHome() / "bin/jar", update).status, 0);
                     }});
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    fs::remove_all(archive());
    fs::copy_file(kept, archive());
    fs::permissions(archive(), fs::perms::owner_write, fs::perm_options::add);
    damage.apply();
    EXPECT_NE(launchedProbeSource(), "shared objects file");
    EXPECT_EQ(crashReports(temp.path(), true), std::set<fs::path>{});
    EXPECT_EQ(crashReports("/tmp", false), reportsBefore);
  }
}

// A package keeps modification times in whole seconds, which both the
// runtime and the launcher compare with the jars' times when the archive was
// made: unpacked elsewhere as dpkg unpacks it, the bundle still starts from
// its AOT cache. Java 17's archive holds the jars' absolute paths and would
// not serve the installed bundle: the packages leave it out, and the options
// and record that read it, and say so, while the bundle made beside them
// keeps it. The installed bundle starts as one made without an archive, with
// nothing said of it.
TEST_P(DamagedArchive, NotByBeingPackagedAndUnpackedElsewhere) {
  const bool aotCache = GetParam().aotCache;
  std::vector<std::string> arguments{
      "--identifier", "com.example.Probe",         "--package",     "deb",
      "--maintainer", "Tests <tests@example.com>", "--package-dir", (temp.path() / "packages").string()};
  const bool rpm = fs::exists("/usr/bin/rpmbuild");
  if (rpm) arguments.insert(arguments.end(), {"--package", "rpm"});
  const auto runtime = makeBundle(arguments);
  if (!runtime) GTEST_SKIP() << "no JDK of Java 24 or later in /usr/lib/jvm";
  EXPECT_TRUE(fs::is_regular_file(archive()));
  const std::string warning = std::string("make-bundle: warning: ") +
                              (rpm ? "the packages leave out" : "the package leaves out") +
                              " the start-up archive, which would not serve the bundle installed in "
                              "/opt/probe/Probe.app: the runtime's class-data archive names the jars where the "
                              "bundle is now";
  EXPECT_EQ(madeOutput.find(warning) != std::string::npos, !aotCache) << madeOutput;

  const auto packages = entries(temp.path() / "packages");
  ASSERT_EQ(packages.size(), rpm ? 2U : 1U) << testing::PrintToString(packages);
  const std::string installedArchive = std::string("/opt/probe/Probe.app/Contents/Resources/") + GetParam().archive;
  for (const auto& package : packages) {
    SCOPED_TRACE(package);
    RunOptions list;
    list.arguments = package.ends_with(".rpm")
                         ? std::vector<std::string>{"-qlp", (temp.path() / "packages" / package).string()}
                         : std::vector<std::string>{"--contents", (temp.path() / "packages" / package).string()};
    const auto listing = run(package.ends_with(".rpm") ? "/usr/bin/rpm" : "/usr/bin/dpkg-deb", list);
    ASSERT_EQ(listing.status, 0) << listing.err;
    EXPECT_NE(listing.out.find("/opt/probe/Probe.app/Contents/Info.plist"), std::string::npos) << listing.out;
    EXPECT_EQ(listing.out.find(installedArchive) != std::string::npos, aotCache) << listing.out;
  }

  const auto deb = std::find_if(packages.begin(), packages.end(), [](const auto& p) { return p.ends_with(".deb"); });
  ASSERT_NE(deb, packages.end());
  RunOptions unpack;
  unpack.arguments = {"--extract", (temp.path() / "packages" / *deb).string(), (temp.path() / "root").string()};
  ASSERT_EQ(run("/usr/bin/dpkg-deb", unpack).status, 0);
  const fs::path installed = temp.path() / "root/opt/probe/Probe.app";
  const std::string info = readFile(installed / "Contents/Info.plist");
  for (const char* text : {"<key>StartupArchive</key>", "-XX:SharedArchiveFile=", "-Xlog:cds*=off"}) {
    EXPECT_EQ(info.find(text) != std::string::npos, aotCache) << text << " in\n" << info;
  }
  const std::string source = launchedProbeSource(installed);
  EXPECT_EQ(source == "shared objects file", aotCache) << source;
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedArchive,
                         testing::Values(RuntimeCase{"ClassDataArchive", false, "app.jsa"},
                                         RuntimeCase{"AotCache", true, "app.aot"}),
                         [](const auto& p) { return p.param.name; });

struct TrainingCase {
  const char* name;
  const char* start;  // the trainee's argument for the training run
  std::vector<std::string> options;
  bool display;   // an X server for its window
  bool aotCache;  // made by a JDK of Java 24 or later, if the machine has one
  int status;
  const char* err;  // a regular expression for the tool's standard error; OUT stands for its folder
  bool archived;
  bool lateClassShared;  // the class the trainee loads after its window, read from the archive
  const char* log;       // a text in the training log beside the bundle; none: no log is left
};
void PrintTo(const TrainingCase& c, std::ostream* os) { *os << c.name; }

class TrainingRun : public testing::TestWithParam<TrainingCase> {
 protected:
  TrainingRun() {
    fs::create_directories(home());
    fs::create_directories(out());
    scannedJdks(temp.path());
  }

  [[nodiscard]] fs::path home() const { return temp.path() / "home"; }
  [[nodiscard]] fs::path out() const { return temp.path() / "out"; }
  [[nodiscard]] fs::path app() const { return out() / "Trainee.app"; }

  [[nodiscard]] RunOptions options(const std::optional<std::string>& display) const {
    RunOptions options;
    options.env.emplace("HOME", home().string());
    options.env.emplace("JAVA_HOME_SCAN_DIRS", (temp.path() / "jvm").string());
    if (display) options.env.emplace("DISPLAY", *display);
    options.timeoutSeconds = 180;
    return options;
  }

  TemporaryFolder temp;
};

// The run lasts until the application has settled, at most --archive-time;
// what it came to is on standard error, with the cause when it failed and
// the output kept beside the bundle; an application that ends by itself
// without a window, as one that hands over to a running instance does,
// leaves the bundle without an archive.
TEST_P(TrainingRun, LastsUntilTheApplicationSettlesAndSaysWhatItCameTo) {
  const TrainingCase& c = GetParam();
  std::vector<std::string> arguments{
      "--main-jar",  javaFixture("trainee.jar").string(), "--archive", "--archive-argument", c.start, "-o",
      app().string()};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  if (c.aotCache) {
    const auto jdk = aotCacheJdk();
    if (!jdk) GTEST_SKIP() << "no JDK of Java 24 or later in /usr/lib/jvm";
    fs::create_directory_symlink(*jdk, temp.path() / "jvm/latest");
    arguments.insert(arguments.end(), {"--jvm-version", "24"});
  }
  // An earlier run's log, which tells of a run that is no more.
  const fs::path log = out() / "Trainee.app.training.log";
  writeBytes(log, "an earlier run's output\n");
  std::optional<VirtualDisplay> display;
  if (c.display) display.emplace();
  RunOptions make = options(display ? std::optional(display->name()) : std::nullopt);
  make.arguments = arguments;
  const auto started = std::chrono::steady_clock::now();
  const auto made = run(kTool, make);
  // Well before the run's default bound of 60 s.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(50));

  EXPECT_EQ(made.status, c.status) << made.err;
  std::string err = made.err;
  for (auto at = err.find(out().string()); at != std::string::npos; at = err.find(out().string())) {
    err.replace(at, out().string().size(), "OUT");
  }
  EXPECT_TRUE(std::regex_match(err, std::regex(c.err))) << err;
  if (c.log) {
    EXPECT_NE(readFile(log).find(c.log), std::string::npos) << readFile(log);
    EXPECT_EQ(readFile(log).find("an earlier run's output"), std::string::npos);
  } else {
    EXPECT_FALSE(fs::exists(log));
  }
  std::vector<std::string> left{"Trainee.app", "Trainee.app.training.log"};
  // A failed run takes the bundle back; the log stays.
  if (c.status != 0) left.erase(left.begin());
  if (!c.log) left.pop_back();
  EXPECT_EQ(entries(out()), left);
  if (c.status != 0) return;
  const std::string archive = c.aotCache ? "app.aot" : "app.jsa";
  EXPECT_EQ(fs::exists(app() / "Contents/Resources" / archive), c.archived);
  EXPECT_EQ(readFile(app() / "Contents/Info.plist").find("StartupArchive") != std::string::npos, c.archived);

  RunOptions launch = options(std::nullopt);
  launch.arguments = {"late-now"};
  launch.env.emplace("JAVA_TOOL_OPTIONS", "-Xlog:class+load");
  const auto launched = run(app() / "Contents/MacOS/launcher", launch);
  EXPECT_EQ(launched.status, 0) << launched.err;
  EXPECT_NE(launched.out.find("\nlate\n"), std::string::npos) << launched.out;
  EXPECT_EQ(launched.out.find("trainee.Trainee source: shared objects file") != std::string::npos, c.archived);
  EXPECT_EQ(launched.out.find("trainee.Trainee$Late source: shared objects file") != std::string::npos,
            c.lateClassShared);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrainingRun,
    testing::Values(
        // Its window comes after 11 quiet seconds, later than the 10 s that
        // training used to take, and the toolkit it started says to wait.
        TrainingCase{"WaitsForALateWindow", "late-window", {}, true, false, 0, "", true, true, nullptr},
        TrainingCase{"AotCacheWaitsForTheWindow", "window", {}, true, true, 0, "", true, true, nullptr},
        TrainingCase{"EndsWhenTimeRunsOutBeforeTheWindow",
                     "late-window",
                     {"--archive-time", "4"},
                     true,
                     false,
                     0,
                     "make-bundle: warning: the application had not settled when --archive-time ran out after 4 s "
                     "\\(it had shown no window yet\\): the start-up archive holds the [0-9]+ classes loaded by then, "
                     "and a longer --archive-time trains more of its start; its output is in "
                     "OUT/Trainee\\.app\\.training\\.log\n",
                     true,
                     false,
                     "Picked up JAVA_TOOL_OPTIONS: "},
        TrainingCase{"EndsAnApplicationThatKeepsLoadingClassesInTime",
                     "churn",
                     {"--archive-time", "4"},
                     false,
                     false,
                     0,
                     "make-bundle: warning: the application had not settled when --archive-time ran out after 4 s "
                     "\\(its last new class came [0-9.]+ s before\\): the start-up archive holds the [0-9]+ classes "
                     "loaded by then, and a longer --archive-time trains more of its start; its output is in "
                     "OUT/Trainee\\.app\\.training\\.log\n",
                     true,
                     false,
                     "Picked up JAVA_TOOL_OPTIONS: "},
        TrainingCase{"WarnsOfAnErrorPrintedMeanwhile",
                     "window-error",
                     {},
                     true,
                     false,
                     0,
                     "make-bundle: warning: the application printed an error during the training run, so the "
                     "start-up archive may hold what the error brought about rather than its usual start: "
                     "Exception in thread \"AWT-EventQueue-0\" java\\.lang\\.IllegalStateException: no icon named "
                     "trainee\\.png; its output is in OUT/Trainee\\.app\\.training\\.log\n",
                     true,
                     false,
                     "\tat trainee.Trainee.lambda$main$"},
        TrainingCase{"KeepsNoArchiveOfAnApplicationThatEndsAtOnce",
                     "exit",
                     {},
                     false,
                     false,
                     0,
                     "make-bundle: warning: the bundle has no start-up archive: the application ended by itself "
                     "[0-9.]+ s into the training run, having loaded [0-9]+ classes and shown no window\\. An "
                     "application that hands over to an instance of it already running ends so: quit that one, or "
                     "keep the application open with --archive-argument, and make the bundle again; its output is "
                     "in OUT/Trainee\\.app\\.training\\.log\n",
                     false,
                     false,
                     "Picked up JAVA_TOOL_OPTIONS: "},
        TrainingCase{"FailsNamingTheExceptionAndKeepsTheOutput",
                     "throw",
                     {},
                     false,
                     false,
                     1,
                     "make-bundle: the training run ended with exit status 1: Exception in thread \"main\" "
                     "java\\.lang\\.IllegalStateException: no settings in /nowhere/trainee\\.conf; its output is in "
                     "OUT/Trainee\\.app\\.training\\.log\n",
                     false,
                     false,
                     "\tat trainee.Trainee.main(Trainee.java:"},
        // The runtime's message and, on the line after it, the exception.
        TrainingCase{"FailsNamingTheRuntimesError",
                     "exit",
                     {"--jvm-option", "--add-modules=no.such.module"},
                     false,
                     false,
                     1,
                     "make-bundle: the training run ended with exit status 1: Error occurred during initialization of "
                     "boot layer: java\\.lang\\.module\\.FindException: Module no\\.such\\.module not found; its "
                     "output is in OUT/Trainee\\.app\\.training\\.log\n",
                     false,
                     false,
                     "Picked up JAVA_TOOL_OPTIONS: "}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace e2e
