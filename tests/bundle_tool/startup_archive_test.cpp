/*
 * Builds an application bundle with a startup archive by running the bundle tool, then spoils the
 * archive in one way after another and launches the bundle each time. The runtime's class-loading
 * log tells whether the probe's class came from the archive or from elsewhere. An undamaged launch
 * comes first as the control: a later launch without the archive proves something only if the
 * archive was in use before. Each round restores the archive from a kept copy, so damages to it do
 * not add up.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support.hpp"
#include "tool_process.hpp"

namespace e2e {
namespace {

const fs::path kTool = MAKE_BUNDLE_BINARY;

// The runtime's crash reports under the folder, recursively.
std::set<fs::path> crashReports(const fs::path& folder, bool recursive) {
  std::set<fs::path> reports;
  // With an error code, a folder that cannot be opened gives an empty set instead of an exception.
  std::error_code error;
  const auto collect = [&reports](const fs::directory_entry& entry) {
    if (entry.path().filename().string().starts_with("hs_err")) reports.insert(entry.path());
  };
  // The two iterators are different types, hence two loops around one lambda.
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
    fs::create_directories(temp.path() / "jvm");
    // Making a link makes no folders, so jvm has to exist by now.
    fs::create_directory_symlink(jdkHome(), temp.path() / "jvm/java-17-openjdk-amd64");
  }

  [[nodiscard]] fs::path home() const { return temp.path() / "home"; }
  [[nodiscard]] fs::path app() const { return temp.path() / "Probe.app"; }
  [[nodiscard]] fs::path archive() const { return app() / "Contents/Resources" / GetParam().archive; }
  [[nodiscard]] fs::path classLog() const { return temp.path() / "classes.log"; }

  // Used both to make the bundle and to launch it, so the two see the same home, temporary folder
  // and JDKs, all under temp.
  [[nodiscard]] RunOptions launchOptions() const {
    RunOptions options;
    options.env.emplace("HOME", home().string());
    options.env.emplace("TMPDIR", (temp.path() / "tmp").string());
    options.env.emplace("JAVA_HOME_SCAN_DIRS", (temp.path() / "jvm").string());
    return options;
  }

  // The runtime's folder, once the bundle is made.
  std::optional<fs::path> makeBundle() {
    std::vector<std::string> arguments{"--main-class", "probe.Probe",  "--archive",
                                       "-o",           app().string(), javaFixture("probe.jar").string()};
    fs::path runtime = jdkHome();
    // The scanned folder so far holds JDK 17 alone; the link lets a launch that asks for version
    // 24 find the newer JDK too. Without such a JDK the caller gets nullopt and skips.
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
    // ASSERT_EQ would not compile in a function that returns a value, so a failed run is recorded
    // here and the caller's check for the archive file ends the test.
    EXPECT_EQ(made.status, 0) << made.err;
    return runtime;
  }

  // Launches the bundle with the runtime's class loading logged to a file,
  // and tells where the probe's class came from.
  std::string launchedProbeSource() {
    RunOptions options = launchOptions();
    // The log goes to a file because standard output has to hold the probe's lines alone.
    const std::string tool = "-Xlog:class+load:file=" + classLog().string();
    options.env.emplace("JAVA_TOOL_OPTIONS", tool);
    options.timeoutSeconds = 60;
    const auto started = std::chrono::steady_clock::now();
    const auto result = run(app() / "Contents/MacOS/launcher", options);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(45));
    EXPECT_EQ(result.status, 0) << result.err;
    // The runtime announces JAVA_TOOL_OPTIONS on standard error by itself. Comparing the whole
    // text means that one warning about the archive is enough to fail.
    EXPECT_EQ(result.err, "Picked up JAVA_TOOL_OPTIONS: " + tool + "\n");
    EXPECT_TRUE(probeProperty(result.out, "java.vm.info")) << result.out;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      // The runtime's unified logging starts its lines with a bracketed decoration such as
      // [warning].
      EXPECT_FALSE(line.starts_with("[")) << "the runtime's own output: " << line;
    }
    std::istringstream loaded(readFile(classLog()));
    // The text is already in memory; removing the file keeps the next launch from being judged by
    // this one's log.
    fs::remove(classLog());
    for (std::string line; std::getline(loaded, line);) {
      const auto at = line.find(" probe.Probe source: ");
      // 21 is the length of the searched text, so "... probe.Probe source: shared objects file"
      // gives "shared objects file". A log that never names the class gives an empty string.
      if (at != std::string::npos) return line.substr(at + 21);
    }
    return "";
  }

  TempDir temp;
};

// Flips every bit of count bytes in place, 0x0F becoming 0xF0, so each byte is sure to change and
// the file keeps its size. The range must lie within the file: a short read sets the stream's fail
// state, and then nothing is written.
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
  // Other programs may have left reports in /tmp, so only a change from this set counts.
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
  // The offsets run from the first byte to the last 64: for a file of 8192 bytes they are 0, 64,
  // 4096, 2048, 4096, 6144 and 8128.
  for (const std::uint64_t offset :
       {std::uint64_t{0}, std::uint64_t{64}, std::uint64_t{4096}, size / 4, size / 2, size * 3 / 4, size - 64}) {
    // The offset is captured by value, as the loop variable is gone when the damage is applied;
    // the references are to locals that outlive the list.
    damages.push_back(
        {"64 bytes inverted at " + std::to_string(offset), [&, offset] { invert(archive(), offset, 64); }});
  }
  damages.push_back({"one header byte changed", [&] { invert(archive(), 12, 1); }});
  damages.push_back({"truncated", [&] { fs::resize_file(archive(), size / 2); }});
  // This archive is intact but was made without the probe, so it cannot supply the probe's class.
  damages.push_back({"replaced by the runtime's own archive", [&] {
                       fs::remove(archive());
                       fs::copy_file(*runtime / "lib/server/classes.jsa", archive());
                     }});
  damages.push_back({"a FIFO", [&] {
                       fs::remove(archive());
                       // Opening a FIFO to read blocks until a writer comes, and none does. A
                       // failed assertion leaves only this lambda, not the test.
                       ASSERT_EQ(::mkfifo(archive().c_str(), 0600), 0);
                     }});
  damages.push_back({"a folder", [&] {
                       fs::remove(archive());
                       fs::create_directory(archive());
                     }});
  // Last: the bundle keeps the new jar.
  damages.push_back({"a jar replaced in place", [&] {
                       // The temporary stream closes at the end of the statement, so the jar tool
                       // finds the line written. The archive itself stays whole here; only the jar
                       // it was made from changes.
                       std::ofstream(temp.path() / "notes.txt") << "a newer version\n";
                       RunOptions update;
                       update.arguments = {"--update", "--file", jar.string(), "-C", temp.path().string(), "notes.txt"};
                       ASSERT_EQ(run(jdkHome() / "bin/jar", update).status, 0);
                     }});
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    // The round before may have left a FIFO or a folder, which copy_file would not replace.
    fs::remove_all(archive());
    fs::copy_file(kept, archive());
    // The copy can inherit a read-only mode, which would stop the damages that write into the
    // file.
    fs::permissions(archive(), fs::perms::owner_write, fs::perm_options::add);
    damage.apply();
    EXPECT_NE(launchedProbeSource(), "shared objects file");
    EXPECT_EQ(crashReports(temp.path(), true), std::set<fs::path>{});
    EXPECT_EQ(crashReports("/tmp", false), reportsBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedArchive,
                         testing::Values(RuntimeCase{"ClassDataArchive", false, "app.jsa"},
                                         RuntimeCase{"AotCache", true, "app.aot"}),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace e2e
