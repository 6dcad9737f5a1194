/*
 * Launches small bundles on a stub runtime and compares the JVM options that reach JLI_Launch, and
 * the verbose log, with what each table row expects. A row is built in a fixed order: the bundle
 * and its options, then the record of archive and jar, then Info.plist, and last the row's own
 * change. The launch follows that change, so the launcher may meet a record that no longer fits
 * the disk. The stub writes its arguments to a file, which the fixture reads back and filters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

#include "launcher_fixture.hpp"
#include "support/text.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace e2e {
namespace {

// $APP_ROOT stands for the bundle's path: the launcher expands it and optionsReached() turns it
// back, so expected lists can hold the option as written here.
const std::string kFileOption = "-XX:SharedArchiveFile=$APP_ROOT/Contents/Resources/app.jsa";
// Turns off the JVM's own cds logging. It goes when the recorded archive is left out, yet stays
// when an unrecorded file option is dropped alone, as UnrecordedFifo expects.
const std::string kQuietOption = "-Xlog:cds*=off";

// Bundles on the recording stub runtime with an archive, a jar and the
// options make-bundle writes, for the JVM options that reach the runtime.
class ArchiveCheck : public LauncherTest {
 public:
  ArchiveCheck() {
    bundle.set("JVMRuntime", PlistValue::str("rt"));
    bundle.addStubRuntime("rt", "Contents/Home/lib");
    bundle.writeFile("Contents/Java/app.jar", "the jar's bytes");
    std::string archive(4096, '\0');
    // The stub never reads the archive, so patterned bytes will do. As 7 is odd, the values run
    // through all 256 before repeating; index 2000 holds 14000 mod 256 = 176.
    for (std::size_t i = 0; i < archive.size(); ++i) archive[i] = static_cast<char>(i * 7);
    bundle.writeFile("Contents/Resources/app.jsa", archive);
  }

  [[nodiscard]] fs::path archive() const { return bundle.path() / "Contents/Resources/app.jsa"; }
  [[nodiscard]] fs::path jar() const { return bundle.path() / "Contents/Java/app.jar"; }
  BundleBuilder& builder() { return bundle; }

  // What make-bundle records for the bundle as it is now, or a record of
  // the same archive that names another file or size.
  [[nodiscard]] PlistValue record(const std::string& file = "Contents/Resources/app.jsa",
                                  const std::optional<std::string>& size = std::nullopt) const {
    const std::string bytes = readFile(archive());
    std::array<char, 17> digest{};
    std::snprintf(digest.data(), digest.size(), "%016llx",
                  static_cast<unsigned long long>(XXH3_64bits(bytes.data(), bytes.size())));
    struct stat info {};
    EXPECT_EQ(::stat(jar().c_str(), &info), 0);
    // Nanoseconds since the epoch, joined below to the size by one space: the 15-byte jar gives
    // "15 " and then the time. A change of either makes the entry differ.
    const long long modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return PlistValue::dict({{"File", PlistValue::str(file)},
                             {"Size", PlistValue::str(size.value_or(std::to_string(bytes.size())))},
                             {"Digest", PlistValue::str(digest.data())},
                             {"Jar:Contents/Java/app.jar",
                              PlistValue::str(std::to_string(info.st_size) + " " + std::to_string(modified))}});
  }

  // The launch's JVM options that the bundle's JVMOptions and
  // JVMDefaultOptions give, as the runtime gets them.
  std::vector<std::string> optionsReached(RunResult& result) {
    RunOptions options;
    options.env["STUB_JLI_RECORD"] = (temp.path() / "jli.record").string();
    result = launch({"--verbose"}, options);
    EXPECT_EQ(result.status, 0) << result.err;
    const auto calls = readStubCalls(temp.path() / "jli.record");
    // The stub appends its calls, so another count means that the runtime was not entered or was
    // entered more than once. The text returned then fails the caller's comparison and says why.
    if (calls.size() != 1) return {"no single launch"};
    std::vector<std::string> reached;
    for (const auto& entry : calls[0].argv) {
      if (entry.starts_with("-XX:") || entry.starts_with("-Xlog") || entry.starts_with("-Dkeep")) {
        reached.push_back(test_support::replaced(entry, bundle.path().string(), "$APP_ROOT"));
      }
    }
    return reached;
  }
};

// Opening a FIFO for reading normally waits for a writer, so a plain open would hang the launch.
// mkfifo refuses an existing name, hence the removal; remove() accepts a missing file, as with
// top.jsa.
void makeFifo(const fs::path& path) {
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

// Inverting all bits changes the byte whatever its value while the size stays, so only the digest
// can tell: offset 2000 goes from 176 to 79. The offset must lie within the file.
void changeByte(const fs::path& file, std::size_t offset) {
  std::string bytes = readFile(file);
  bytes[offset] = static_cast<char>(~bytes[offset]);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A copy of the archive beside the bundle: the record's digest fits it.
fs::path copyBesideBundle(ArchiveCheck& check) {
  const fs::path copy = check.builder().path().parent_path() / "beside.jsa";
  fs::copy_file(check.archive(), copy, fs::copy_options::overwrite_existing);
  return copy;
}

// Runs after the test has written Info.plist, so it must write it again for the new record to
// count. The archive must still be a regular file, since record() reads it whole.
void recordFile(ArchiveCheck& check, const std::string& file, const std::optional<std::string>& size = std::nullopt) {
  check.builder().set("StartupArchive", check.record(file, size));
  check.builder().writeInfo();
}

// "../" once for each folder from the root down to the bundle.
std::string upToRoot(const fs::path& bundle) {
  // relative_path() leaves out the root, so /tmp/a/b yields "../../../", and adding
  // proc/self/pagemap reaches the file in /proc. Empty parts, as from a trailing slash, add
  // nothing.
  std::string up;
  for (const auto& part : bundle.relative_path()) {
    if (!part.empty()) up += "../";
  }
  return up;
}

struct CheckCase {
  const char* name;
  bool recorded;                                 // the bundle has make-bundle's record
  std::vector<std::string> options;              // JVMOptions; default options are -Dkeep=default and extra
  std::optional<std::string> defaultOption;      // a further default option
  std::function<void(ArchiveCheck&)> afterward;  // what becomes of the bundle once made
  std::vector<std::string> reached;              // the options the runtime gets
  const char* logLine;                           // in the verbose output; empty: none
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class ArchiveChecks : public ArchiveCheck, public testing::WithParamInterface<CheckCase> {};

const std::vector<std::string> kMade{kFileOption, kQuietOption, "-Dkeep=1"};
// An archive that fails its record takes both of its options along; the -Dkeep entries show that
// the other options survive, those of JVMOptions ahead of the defaults.
const std::vector<std::string> kLeftOut{"-Dkeep=1", "-Dkeep=default"};

TEST_P(ArchiveChecks, LeaveOutExactlyTheArchiveTheRuntimeMustNotRead) {
  bundle.set("JVMOptions", PlistValue::stringArray(GetParam().options));
  std::vector<std::pair<std::string, PlistValue>> defaults{{"keep", PlistValue::str("-Dkeep=default")}};
  if (GetParam().defaultOption) defaults.emplace_back("more", PlistValue::str(*GetParam().defaultOption));
  bundle.set("JVMDefaultOptions", PlistValue::dict(defaults));
  // The record is taken while archive and jar are untouched, and afterward runs only once it is in
  // Info.plist. The other way round, the record would describe the changed files and the launcher
  // would find nothing amiss.
  if (GetParam().recorded) bundle.set("StartupArchive", record());
  bundle.writeInfo();
  GetParam().afterward(*this);

  RunResult result;
  EXPECT_EQ(optionsReached(result), GetParam().reached);
  if (*GetParam().logLine != '\0') {
    // {B} is the bundle's path, {P} its parent and {UP} the climb to the root. These are known
    // only at run time, so the table holds marks for them.
    std::string line = test_support::replaced(GetParam().logLine, "{B}", bundle.path().string());
    line = test_support::replaced(test_support::replaced(line, "{P}", bundle.path().parent_path().string()), "{UP}",
                                  upToRoot(bundle.path()));
    EXPECT_NE(result.out.find("\n" + line + "\n"), std::string::npos) << result.out;
  } else {
    EXPECT_EQ(result.out.find("Leaving out"), std::string::npos) << result.out;
  }
}

std::vector<std::string> plus(std::vector<std::string> list, const std::string& option) {
  list.push_back(option);
  return list;
}

// Every row starts from the bundle that the constructor made, and the expected log line tells
// which check answered. Row names become test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, ArchiveChecks,
    testing::Values(
        CheckCase{"Intact", true, kMade, std::nullopt, [](auto&) {}, plus(kMade, "-Dkeep=default"), ""},
        CheckCase{"OneByteChanged", true, kMade, std::nullopt,
                  [](ArchiveCheck& check) { changeByte(check.archive(), 2000); }, kLeftOut,
                  "Leaving out the start-up archive: Contents/Resources/app.jsa is not the archive that was made"},
        CheckCase{"HeaderByteChanged", true, kMade, std::nullopt,
                  [](ArchiveCheck& check) { changeByte(check.archive(), 0); }, kLeftOut,
                  "Leaving out the start-up archive: Contents/Resources/app.jsa is not the archive that was made"},
        CheckCase{"Truncated", true, kMade, std::nullopt,
                  [](ArchiveCheck& check) { fs::resize_file(check.archive(), 4095); }, kLeftOut,
                  "Leaving out the start-up archive: Contents/Resources/app.jsa is not the archive that was made"},
        // A terabyte of holes: read, it would hold the launch for minutes.
        CheckCase{"ReplacedByHugeFile", true, kMade, std::nullopt,
                  [](ArchiveCheck& check) { fs::resize_file(check.archive(), std::uintmax_t{1} << 40); }, kLeftOut,
                  "Leaving out the start-up archive: Contents/Resources/app.jsa is not the archive that was made"},
        CheckCase{"Missing", true, kMade, std::nullopt, [](ArchiveCheck& check) { fs::remove(check.archive()); },
                  kLeftOut,
                  "Leaving out the start-up archive: Contents/Resources/app.jsa is not a readable regular file"},
        CheckCase{"Fifo", true, kMade, std::nullopt, [](ArchiveCheck& check) { makeFifo(check.archive()); }, kLeftOut,
                  "Leaving out the start-up archive: Contents/Resources/app.jsa is not a readable regular file"},
        CheckCase{"Folder", true, kMade, std::nullopt,
                  [](ArchiveCheck& check) {
                    fs::remove(check.archive());
                    fs::create_directory(check.archive());
                  },
                  kLeftOut,
                  "Leaving out the start-up archive: Contents/Resources/app.jsa is not a readable regular file"},
        // Endless if read.
        CheckCase{"Device", true, kMade, std::nullopt,
                  [](ArchiveCheck& check) {
                    // The link also leads out of the bundle, yet the expected message is about the
                    // kind of file: that is reported ahead of the place.
                    // LinkLeadingOutOfTheBundle, whose target is a regular file, gets the other
                    // message.
                    fs::remove(check.archive());
                    fs::create_symlink("/dev/zero", check.archive());
                  },
                  kLeftOut,
                  "Leaving out the start-up archive: Contents/Resources/app.jsa is not a readable regular file"},
        // Same size, same archive: only the jar's time tells.
        CheckCase{"JarRewritten", true, kMade, std::nullopt,
                  [](ArchiveCheck& check) {
                    // Both texts have 15 bytes, so the size in the record still fits.
                    std::ofstream(check.jar(), std::ios::binary | std::ios::trunc) << "the jar's BYTES";
                    // The rewrite may fall within the same clock tick as the recorded time; one
                    // second more makes the times differ for certain.
                    fs::last_write_time(check.jar(), fs::last_write_time(check.jar()) + std::chrono::seconds(1));
                  },
                  kLeftOut,
                  "Leaving out the start-up archive: Contents/Java/app.jar changed after the archive was made"},
        CheckCase{"JarRemoved", true, kMade, std::nullopt, [](ArchiveCheck& check) { fs::remove(check.jar()); },
                  kLeftOut,
                  "Leaving out the start-up archive: Contents/Java/app.jar changed after the archive was made"},
        // A record naming a file outside the bundle: /proc's pagemap claims
        // no size and reads for most of a minute.
        CheckCase{
            "FileInProcLeavesTheBundle", true, kMade, std::nullopt,
            [](ArchiveCheck& check) { recordFile(check, upToRoot(check.builder().path()) + "proc/self/pagemap", "0"); },
            kLeftOut, "Leaving out the start-up archive: {UP}proc/self/pagemap lies outside the bundle"},
        CheckCase{"FileBesideTheBundle", true, kMade, std::nullopt,
                  [](ArchiveCheck& check) {
                    // The copy has the recorded size and digest, so its place is the sole reason
                    // to leave it out.
                    copyBesideBundle(check);
                    recordFile(check, "../beside.jsa");
                  },
                  kLeftOut, "Leaving out the start-up archive: ../beside.jsa lies outside the bundle"},
        CheckCase{"AbsoluteFile", true, kMade, std::nullopt,
                  [](ArchiveCheck& check) { recordFile(check, copyBesideBundle(check).string()); }, kLeftOut,
                  "Leaving out the start-up archive: {P}/beside.jsa lies outside the bundle"},
        CheckCase{"LinkLeadingOutOfTheBundle", true, kMade, std::nullopt,
                  [](ArchiveCheck& check) {
                    // The copy comes first because it is made from the archive. The record still
                    // names a path inside the bundle and its digest fits the copy, so only
                    // following the link shows that the file lies elsewhere.
                    const fs::path copy = copyBesideBundle(check);
                    fs::remove(check.archive());
                    fs::create_symlink(copy, check.archive());
                  },
                  kLeftOut, "Leaving out the start-up archive: Contents/Resources/app.jsa lies outside the bundle"},
        CheckCase{"RecordOfAnotherType", false, kMade, std::nullopt,
                  [](ArchiveCheck& check) {
                    // An array where a dictionary belongs. The archive is intact, but a record of
                    // the wrong type leaves it out, unlike no record at all, as in
                    // UnrecordedArchive.
                    check.builder().set("StartupArchive", PlistValue::stringArray({"Contents/Resources/app.jsa"}));
                    check.builder().writeInfo();
                  },
                  kLeftOut, "Leaving out the start-up archive: the record names no archive"},
        // Bundles made before the record, or options of the bundle's own:
        // only a file the runtime would stall on or refuse is left out.
        CheckCase{"UnrecordedArchive", false, kMade, std::nullopt, [](auto&) {}, plus(kMade, "-Dkeep=default"), ""},
        CheckCase{"UnrecordedFifo",
                  false,
                  kMade,
                  std::nullopt,
                  [](ArchiveCheck& check) { makeFifo(check.archive()); },
                  {kQuietOption, "-Dkeep=1", "-Dkeep=default"},
                  "Leaving out -XX:SharedArchiveFile={B}/Contents/Resources/app.jsa: not a regular file"},
        CheckCase{"TopArchiveFifo",
                  false,
                  {kFileOption + ":$APP_ROOT/top.jsa"},
                  std::nullopt,
                  [](ArchiveCheck& check) { makeFifo(check.builder().path() / "top.jsa"); },
                  {"-Dkeep=default"},
                  "Leaving out -XX:SharedArchiveFile={B}/Contents/Resources/app.jsa:{B}/top.jsa: not a regular file"},
        CheckCase{"DefaultOptionNamesFolder",
                  false,
                  {"-Dkeep=1"},
                  "-XX:AOTCache=$APP_ROOT/Contents",
                  [](auto&) {},
                  {"-Dkeep=1", "-Dkeep=default"},
                  "Leaving out -XX:AOTCache={B}/Contents: not a regular file"}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace e2e
