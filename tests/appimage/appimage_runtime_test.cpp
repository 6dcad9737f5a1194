// The AppImage runtime as users run it: AppImages made here of small AppDirs
// with the real mksquashfs, run through FUSE and by extraction, interrupted,
// extracted, and damaged.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/files.hpp"
#include "support/process.hpp"
#include "support/temporary_folder.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::RunOptions;
using test_support::TemporaryFolder;

// The runtime under test, whose path the build passes in as a macro. The AppImages made below
// begin with its bytes.
const fs::path kRuntime = APPIMAGE_RUNTIME;
// Serves as user and group ID alike: SetUp gives the folders to it, and the withoutFuseDevice runs
// are started under it.
constexpr unsigned kNobody = 65534;
// Must equal the exit status in kRecordingAppRun. Being neither 0 nor 1, it can be told from the
// runtime's own success and from its refusals, which end with 1.
constexpr int kAppStatus = 7;
// makeAppDir stores it in usr/share/data.txt and kRecordingAppRun reads it back through $APPDIR,
// which shows that the application can reach the image's content.
constexpr const char* kData = "served from the image";

// An AppRun that writes what it was started with to $RECORD, NUL-separated,
// and ends with kAppStatus.
const std::string kRecordingAppRun =
    "#!/bin/sh\n"
    "{ printf 'APPIMAGE=%s\\0APPDIR=%s\\0ARGV0=%s\\0' \"$APPIMAGE\" \"$APPDIR\" \"$ARGV0\"\n"
    "  printf 'data=%s\\0' \"$(cat \"$APPDIR/usr/share/data.txt\")\"\n"
    "  if grep -q \" $APPDIR \" /proc/self/mountinfo; then printf 'mounted\\0'; fi\n"
    "  for argument in \"$@\"; do printf 'arg=%s\\0' \"$argument\"; done\n"
    "} > \"$RECORD\"\n"
    "exit 7\n";

// One that writes its process ID and then waits to be ended.
const std::string kWaitingAppRun =
    "#!/bin/sh\n"
    "printf %s $$ > \"$RECORD\"\n"
    "exec sleep 60\n";

// Mode 0755, so that the unprivileged user can start the file too. The extraction test expects the
// same mode on the extracted AppRun.
void makeExecutable(const fs::path& file) {
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
}

// An AppDir with the AppRun (when there is one) and a data file.
fs::path makeAppDir(const fs::path& folder, const std::optional<std::string>& appRun) {
  test_support::writeBytes(folder / "usr/share/data.txt", kData);
  if (appRun) {
    test_support::writeBytes(folder / "AppRun", *appRun);
    makeExecutable(folder / "AppRun");
  }
  return folder;
}

// Packs the folder and returns the image as bytes, so that tests can append, cut or alter it in
// memory. The image file is removed once read, which leaves the path free for the next image. A
// missing or failing mksquashfs throws, so the test fails instead of being skipped.
std::string squashfsImage(const fs::path& appDir, const fs::path& image, const std::vector<std::string>& extra = {}) {
  const auto mksquashfs = test_support::findOnPath("mksquashfs");
  if (!mksquashfs) throw std::runtime_error("mksquashfs is missing: scripts/setup.sh --tests installs it");
  RunOptions options;
  // -noappend writes a new image rather than adding to one that exists; -root-owned gives the
  // entries to root, so the image does not depend on who runs the tests.
  options.arguments = {appDir.string(), image.string(), "-noappend", "-quiet", "-root-owned"};
  options.arguments.insert(options.arguments.end(), extra.begin(), extra.end());
  const auto made = test_support::run(*mksquashfs, options);
  if (made.status != 0) throw std::runtime_error("mksquashfs: " + made.err);
  std::string bytes = test_support::readFile(image);
  fs::remove(image);
  return bytes;
}

// The runtime followed by the image bytes, as an executable file.
fs::path appImage(const fs::path& file, const std::string& imageBytes) {
  // The image begins at the byte where the runtime ends, with no padding between them, so its
  // offset is the runtime's size.
  test_support::writeBytes(file, test_support::readFile(kRuntime) + imageBytes);
  makeExecutable(file);
  return file;
}

// NUL separates the fields because an argument may itself hold a line break. An empty argument
// still gives a field of its own, "arg=".
std::vector<std::string> record(const fs::path& file) {
  std::vector<std::string> fields;
  std::istringstream in(test_support::readFile(file));
  for (std::string field; std::getline(in, field, '\0');) fields.push_back(field);
  return fields;
}

// Gives the value of the first entry with the name. Nullopt means that there is no such entry, an
// empty string that the entry has no value, as when a variable was unset in AppRun.
std::optional<std::string> field(const std::vector<std::string>& fields, const std::string& name) {
  for (const auto& entry : fields) {
    // The equals sign belongs to the comparison, so that a name does not match a longer one it
    // begins.
    if (entry.starts_with(name + "=")) return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

// Collects every argument in the order it was passed, where field would give the first alone.
std::vector<std::string> arguments(const std::vector<std::string>& fields) {
  std::vector<std::string> found;
  for (const auto& entry : fields) {
    if (entry.starts_with("arg=")) found.push_back(entry.substr(4));
  }
  return found;
}

using test_support::mountsBelow;

// What the runtime says where /dev/fuse opens but libfuse cannot mount, as
// in a container without the right to.
constexpr const char* kMountRefused = "cannot mount the image with FUSE";

// Returns the reason to skip, or nothing when the device opens. An open device is no proof that a
// mount succeeds, so the FUSE tests also search the runtime's output for kMountRefused.
std::optional<std::string> fuseProblem() {
  const int device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (device < 0) return std::string("/dev/fuse cannot be opened here: ") + std::strerror(errno);
  ::close(device);
  return std::nullopt;
}

// All below the folder, as paths relative to it, sorted.
std::vector<std::string> tree(const fs::path& folder) {
  std::vector<std::string> found;
  // The iterator lists a link to a folder but does not enter it, so such a link appears as a
  // single entry.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    found.push_back(fs::relative(entry.path(), folder).string());
  }
  // The iterator gives entries in no specified order; sorting lets the result be compared with a
  // written list.
  std::sort(found.begin(), found.end());
  return found;
}

// A folder for the AppImage, one given to the runtime as TMPDIR and one for
// what AppRun records, all open to the unprivileged user some runs are.
class AppImageTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const auto& folder : {temporary(), output(), work()}) {
      fs::create_directories(folder);
      // Only root can give folders away. Any other user keeps them, and prepare then skips the
      // mode that changes user.
      if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
      }
    }
  }

  // Mount points and temporary extractions appear here, so an empty folder after a run shows that
  // the runtime cleaned up.
  [[nodiscard]] fs::path temporary() const { return temp.path() / "tmp"; }
  [[nodiscard]] fs::path output() const { return temp.path() / "out"; }
  // The runs' working directory, where --appimage-extract makes its squashfs-root.
  [[nodiscard]] fs::path work() const { return temp.path() / "work"; }
  // Its mere existence shows that an AppRun ran, so the tests of options and refusals check that
  // it is absent.
  [[nodiscard]] fs::path recordFile() const { return output() / "record"; }

  // The scripts find the record through the environment, as their own location changes with the
  // mount or extraction they run from. Tests adjust the returned options further, for instance by
  // adding a variable or another user.
  [[nodiscard]] RunOptions options(const std::vector<std::string>& arguments = {}) const {
    RunOptions options;
    options.arguments = arguments;
    options.env["TMPDIR"] = temporary().string();
    options.env["RECORD"] = recordFile().string();
    options.workingDirectory = work();
    return options;
  }

  // The file's name matters: the tests expect a mount folder that starts with ".mount_Test" and
  // messages that start with "Test.AppImage:".
  fs::path recordingAppImage() {
    const auto appDir = makeAppDir(temp.path() / "AppDir", kRecordingAppRun);
    return appImage(temp.path() / "Test.AppImage", squashfsImage(appDir, temp.path() / "image.sqfs"));
  }

  TemporaryFolder temp{"appimage", TemporaryFolder::Access::everyone};
};

// How a run reaches the application.
enum class Mode { fuse, extractOption, extractVariable, withoutFuseDevice };

struct RunCase {
  std::string name;
  Mode mode;
};

// GoogleTest finds this overload by the argument's type and prints the row's name instead of its
// raw bytes.
void PrintTo(const RunCase& row, std::ostream* os) { *os << row.name; }

class AppImageRun : public AppImageTest, public testing::WithParamInterface<RunCase> {
 protected:
  // The options of a run in the row's mode, or a reason to skip it.
  std::optional<std::string> prepare(RunOptions& run, const std::vector<std::string>& userArguments) {
    run.arguments = userArguments;
    switch (GetParam().mode) {
      case Mode::fuse:
        // Needs no option: mounting is what the runtime does unasked.
        return fuseProblem();
      case Mode::extractOption:
        // Goes in front of the user's arguments. The runtime must take it away, as the test
        // expects AppRun to receive the user's list alone.
        run.arguments.insert(run.arguments.begin(), "--appimage-extract-and-run");
        return std::nullopt;
      case Mode::extractVariable:
        run.env["APPIMAGE_EXTRACT_AND_RUN"] = "1";
        return std::nullopt;
      case Mode::withoutFuseDevice: {
        // The test is to run as a user who may not open the device, and only root can start a
        // process as someone else.
        if (::geteuid() != 0) return "running as another user needs root";
        RunOptions probe;
        // Opens the device for reading and writing. When the redirection of exec fails, the shell
        // ends with a status other than 0.
        probe.arguments = {"-c", "exec 3<>/dev/fuse"};
        probe.asUser = kNobody;
        // If this user can open the device, the runtime would mount the image and never fall back
        // to extraction, so the mode has nothing to test.
        if (test_support::run("/bin/sh", probe).status == 0) return "nobody can open /dev/fuse here";
        run.asUser = kNobody;
        return std::nullopt;
      }
    }
    return std::nullopt;
  }
};

TEST_P(AppImageRun, RunsAppRunWithTheArgumentsAsTheyCameAndLeavesNothing) {
  const auto file = recordingAppImage();
  // Each argument would arrive changed if it were split, joined or expanded by a shell on the way:
  // a space, quotes, nothing at all, a variable with wildcards, a line break. The last looks like
  // one of the runtime's options but does not come first, so it belongs to the application.
  const std::vector<std::string> userArguments = {"two words", "it's \"quoted\"", "",
                                                  "$HOME * ?", "line\nbreak",     "--appimage-offset"};
  RunOptions run = options();
  if (const auto skip = prepare(run, userArguments)) GTEST_SKIP() << *skip;

  const auto result = test_support::run(file, run);
  // Whether a mount is allowed shows only in the run itself. The other modes do not mount, so
  // there the same message is not excused and makes the checks below fail.
  if (GetParam().mode == Mode::fuse && result.err.find(kMountRefused) != std::string::npos) GTEST_SKIP() << result.err;

  EXPECT_EQ(result.status, kAppStatus) << result.err;
  const auto fields = record(recordFile());
  EXPECT_EQ(arguments(fields), userArguments);
  // APPIMAGE is the path with links resolved, ARGV0 the path the file was started by. They differ
  // where the temporary folder is reached through a link.
  EXPECT_EQ(field(fields, "APPIMAGE"), fs::canonical(file).string());
  EXPECT_EQ(field(fields, "ARGV0"), file.string());
  EXPECT_EQ(field(fields, "data"), kData);
  const fs::path appDir = field(fields, "APPDIR").value_or("");
  // Both a mount point and an extraction must lie directly in the folder given as TMPDIR.
  EXPECT_EQ(appDir.parent_path(), fs::canonical(temporary()));
  const bool mounted = GetParam().mode == Mode::fuse;
  // The folder's name tells which way the runtime took, so a mounted run that fell back to
  // extraction would not pass.
  EXPECT_TRUE(appDir.filename().string().starts_with(mounted ? ".mount_Test" : "appimage_extracted_")) << appDir;
  // AppRun writes this field when it finds its APPDIR in the kernel's list of mounts, which
  // confirms the way taken independently of the folder's name.
  EXPECT_EQ(std::count(fields.begin(), fields.end(), "mounted"), mounted ? 1 : 0);
  // Falling back must be announced with its cause, while a run that mounts or was asked to extract
  // must print nothing to standard error.
  if (GetParam().mode == Mode::withoutFuseDevice) {
    EXPECT_NE(result.err.find("Test.AppImage: cannot use FUSE (/dev/fuse: Permission denied): extracting the image "
                              "to a temporary folder instead\n"),
              std::string::npos)
        << result.err;
  } else {
    EXPECT_EQ(result.err, "");
  }
  // By the time the runtime has ended, the folder and the mount must both be gone; nothing here
  // waits for them.
  EXPECT_EQ(test_support::entries(temporary()), std::vector<std::string>{});
  EXPECT_EQ(mountsBelow(temp.path()), std::vector<std::string>{});
}

// The last argument makes each row's name part of its test's name, where GoogleTest allows only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, AppImageRun,
                         testing::Values(RunCase{"fuse", Mode::fuse}, RunCase{"extract_option", Mode::extractOption},
                                         RunCase{"extract_variable", Mode::extractVariable},
                                         RunCase{"without_fuse_device", Mode::withoutFuseDevice}),
                         [](const auto& row) { return row.param.name; });

// An AppRun that copies every file of usr/share/data to $RECORD's folder
// twice, all copies at once, the second round in the opposite order, so
// that the server's threads read interleaved blocks of many files.
const std::string kCopyingAppRun =
    "#!/bin/sh\n"
    "out=$(dirname \"$RECORD\")\n"
    "cd \"$APPDIR/usr/share/data\" || exit 1\n"
    "for name in *; do cat \"$name\" > \"$out/a.$name\" & done\n"
    "for name in $(ls -r); do cat \"$name\" > \"$out/b.$name\" & done\n"
    "wait\n";

// Files of every size the image stores differently: inside a fragment, a
// block and a fragment, many blocks; some that compress, some that do not.
std::vector<std::pair<std::string, std::string>> dataFiles() {
  // The fixed seed gives the same bytes on every run, so that a failure can be repeated.
  std::mt19937 random(31);
  std::vector<std::pair<std::string, std::string>> files;
  // 4096, 131072 and 1048576 are exactly one block at the three block sizes used below. Around
  // them lie sizes with a remainder: at 128K, 200001 is one block and 68929 bytes more.
  for (const std::size_t size : {1UL, 3000UL, 4096UL, 70000UL, 131072UL, 200001UL, 1048576UL, 3000017UL}) {
    std::string noise(size, '\0');
    // Keeps the low eight bits of each random number, which leaves a compressor nothing to gain.
    for (auto& byte : noise) byte = static_cast<char>(random());
    std::string text;
    while (text.size() < size) text += "line " + std::to_string(text.size()) + " of a text that compresses\n";
    // The loop overshoots by up to a line, and this cuts the text to the exact size. As each line
    // holds its own offset, no two are alike and a block served from the wrong place shows up as a
    // difference.
    text.resize(size);
    files.emplace_back("noise-" + std::to_string(size), noise);
    files.emplace_back("text-" + std::to_string(size), text);
  }
  return files;
}

// Many readers at once get every byte of every file, in images of small and
// large blocks, and the mount goes when the application ends.
TEST_F(AppImageTest, ServesEveryByteToManyReadersAtOnce) {
  if (const auto problem = fuseProblem()) GTEST_SKIP() << *problem;
  const auto files = dataFiles();
  for (const std::string blockSize : {"4K", "128K", "1M"}) {
    SCOPED_TRACE("block size " + blockSize);
    const fs::path appDir = temp.path() / ("AppDir-" + blockSize);
    // Starts from a folder of its own for each block size, so no round depends on what an earlier
    // one left.
    makeAppDir(appDir, kCopyingAppRun);
    for (const auto& [name, bytes] : files) test_support::writeBytes(appDir / "usr/share/data" / name, bytes);
    // A file of its own each: the kernel may keep the last one busy for
    // writing a few milliseconds after its runtime has ended.
    const auto file = appImage(temp.path() / ("Test-" + blockSize + ".AppImage"),
                               squashfsImage(appDir, temp.path() / "image.sqfs", {"-b", blockSize}));
    // Without this, a copy left from the previous block size could pass for one that this round
    // failed to write.
    fs::remove_all(output());
    fs::create_directories(output());

    const auto result = test_support::run(file, options());
    if (result.err.find(kMountRefused) != std::string::npos) GTEST_SKIP() << result.err;

    // A plain wait ends with 0 whatever became of the copies, so a failed copy is found by the
    // comparison below and not by this status.
    ASSERT_EQ(result.status, 0) << result.err;
    for (const auto& [name, bytes] : files) {
      for (const std::string round : {"a.", "b."}) {
        // Compares inside EXPECT_TRUE because EXPECT_EQ would print both contents, up to three
        // million bytes each, on a difference.
        EXPECT_TRUE(test_support::readFile(output() / (round + name)) == bytes) << round << name << " differs";
      }
    }
    EXPECT_EQ(mountsBelow(temp.path()), std::vector<std::string>{});
    EXPECT_EQ(test_support::entries(temporary()), std::vector<std::string>{});
  }
}

// Whether the process is running (not ended, nor ended and not yet reaped).
bool running(const std::string& pid) {
  const std::string stat = test_support::readFile("/proc/" + pid + "/stat");
  // The command name stands in parentheses and may hold spaces or a parenthesis itself, so the
  // last one marks its end. The state letter follows after a space: in "123 (sleep) S 1" it is the
  // S.
  const auto end = stat.rfind(')');
  // Z is the state of a process that has ended but has not been reaped.
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
}

// A signal to the runtime mid-run reaches the application; once it has
// ended the image is unmounted or its extraction removed. Killed outright,
// the runtime leaves that to its janitor, which ends the application first.
struct SignalCase {
  std::string name;
  // True for a mounted run, false for one with --appimage-extract-and-run.
  bool fuse;
  int signal;
};

void PrintTo(const SignalCase& row, std::ostream* os) { *os << row.name; }

class AppImageSignal : public AppImageTest, public testing::WithParamInterface<SignalCase> {};

TEST_P(AppImageSignal, ReachesTheApplicationThenUnmountsAndRemoves) {
  // The rows that extract do not need the device and run without it.
  if (GetParam().fuse) {
    if (const auto problem = fuseProblem()) GTEST_SKIP() << *problem;
  }
  const auto appDir = makeAppDir(temp.path() / "AppDir", kWaitingAppRun);
  const auto file = appImage(temp.path() / "Wait.AppImage", squashfsImage(appDir, temp.path() / "image.sqfs"));
  RunOptions run = options();
  if (!GetParam().fuse) run.arguments = {"--appimage-extract-and-run"};
  // Starts the runtime without waiting for its end, so that the test can look at the running state
  // and then send the signal.
  test_support::Process process(file, run, temp.path() / "log");
  // Waits up to ten seconds, 200 times 50 ms, for the record. Only AppRun creates it, so from then
  // on there is an application for the signal to reach.
  for (int tries = 0; tries < 200 && !fs::exists(recordFile()); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(fs::exists(recordFile())) << process.output();
  // The application is running all the same at this point, so it is ended and waited for before
  // the test is skipped.
  if (process.output().find(kMountRefused) != std::string::npos) {
    process.signal(SIGTERM);
    process.wait();
    GTEST_SKIP() << process.output();
  }
  // Establishes what there is to clean up: one mount or none, and one folder in either case.
  // Without these checks, the empty lists expected at the end could come from a run that never set
  // anything up.
  EXPECT_EQ(mountsBelow(temp.path()).size(), GetParam().fuse ? 1U : 0U);
  EXPECT_EQ(test_support::entries(temporary()).size(), 1U);

  process.signal(GetParam().signal);

  // The shell's convention for an end by signal: SIGTERM (15) gives 143, SIGKILL (9) gives 137.
  EXPECT_EQ(process.wait(std::chrono::seconds(20)), 128 + GetParam().signal) << process.output();
  // After SIGKILL the runtime is gone while its janitor is still at work, so this waits up to 15
  // seconds for the application to end and the next loop up to 5 for the folder to empty. With the
  // other signals neither loop waits: the cleaning must be finished when the runtime ends.
  for (int tries = 0; GetParam().signal == SIGKILL && tries < 300 && running(test_support::readFile(recordFile()));
       ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (int tries = 0; GetParam().signal == SIGKILL && tries < 100 && !test_support::entries(temporary()).empty();
       ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(running(test_support::readFile(recordFile())));
  EXPECT_EQ(mountsBelow(temp.path()), std::vector<std::string>{});
  EXPECT_EQ(test_support::entries(temporary()), std::vector<std::string>{});
}

// SIGTERM, SIGINT and SIGHUP can be caught and passed on. SIGKILL cannot, so its two rows are the
// ones that depend on the janitor.
INSTANTIATE_TEST_SUITE_P(Signals, AppImageSignal,
                         testing::Values(SignalCase{"fuse_term", true, SIGTERM}, SignalCase{"fuse_int", true, SIGINT},
                                         SignalCase{"fuse_hup", true, SIGHUP},
                                         SignalCase{"extracted_term", false, SIGTERM},
                                         SignalCase{"fuse_kill", true, SIGKILL},
                                         SignalCase{"extracted_kill", false, SIGKILL}),
                         [](const auto& row) { return row.param.name; });

TEST_F(AppImageTest, ExtractsEveryEntryIntoSquashfsRootWithSafeModes) {
  const auto appDir = makeAppDir(temp.path() / "AppDir", kRecordingAppRun);
  test_support::writeBytes(appDir / "usr/bin/tool", "#!/bin/sh\n");
  // Carries the set-user-ID bit, which the extracted file must not have: 0755 is expected below.
  fs::permissions(appDir / "usr/bin/tool", static_cast<fs::perms>(04755));
  test_support::writeBytes(appDir / "usr/share/open.txt", "anyone may write me");
  // Writable by everyone in the image; the extraction must take that from others and leave 0664.
  // fs::permissions sets the mode exactly, whatever the umask is.
  fs::permissions(appDir / "usr/share/open.txt", static_cast<fs::perms>(0666));
  // Seen from usr, the link leads to share in the image's root, which does not exist. It stays
  // inside the image, so it must be extracted as it is, although it leads to nothing.
  fs::create_directory_symlink("../share", appDir / "usr/lib");
  test_support::writeBytes(appDir / "usr/sealed/inside.txt", "kept");
  // Comes after the file is written, since a folder without write permission takes no new entries.
  // An extraction by a user other than root has to keep the same order.
  fs::permissions(appDir / "usr/sealed", static_cast<fs::perms>(0555));
  const auto file = appImage(temp.path() / "Test.AppImage", squashfsImage(appDir, temp.path() / "image.sqfs"));

  const auto result = test_support::run(file, options({"--appimage-extract"}));
  // Gives the source folder its write permission back, without which a user other than root could
  // not empty it. It comes before the first ASSERT, which would leave the test on failure.
  fs::permissions(appDir / "usr/sealed", fs::perms::owner_all);

  ASSERT_EQ(result.status, 0) << result.err;
  const fs::path root = work() / "squashfs-root";
  // In the byte order in which tree sorts, where capitals come before small letters.
  const std::vector<std::string> expected = {"AppRun",
                                             "usr",
                                             "usr/bin",
                                             "usr/bin/tool",
                                             "usr/lib",
                                             "usr/sealed",
                                             "usr/sealed/inside.txt",
                                             "usr/share",
                                             "usr/share/data.txt",
                                             "usr/share/open.txt"};
  EXPECT_EQ(tree(root), expected);
  // The extraction also lists what it writes, with paths that start at squashfs-root.
  EXPECT_NE(result.out.find("squashfs-root/usr/share/data.txt\n"), std::string::npos) << result.out;
  EXPECT_EQ(test_support::readFile(root / "usr/share/data.txt"), kData);
  EXPECT_EQ(fs::status(root / "AppRun").permissions(), static_cast<fs::perms>(0755));
  EXPECT_EQ(fs::status(root / "usr/bin/tool").permissions(), static_cast<fs::perms>(0755));
  EXPECT_EQ(fs::status(root / "usr/share/open.txt").permissions(), static_cast<fs::perms>(0664));
  EXPECT_EQ(fs::status(root / "usr/sealed").permissions(), static_cast<fs::perms>(0555));
  EXPECT_EQ(test_support::readFile(root / "usr/sealed/inside.txt"), "kept");
  // is_symlink looks at the link itself; a check that follows it would find nothing there.
  ASSERT_TRUE(fs::is_symlink(root / "usr/lib"));
  EXPECT_EQ(fs::read_symlink(root / "usr/lib"), "../share");
  // The extracted folder is sealed as well and must be opened before the cleanup, but only after
  // its mode was checked.
  fs::permissions(root / "usr/sealed", fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(recordFile()));
}

struct PatternCase {
  std::string name;
  std::string pattern;
  // Everything below squashfs-root, sorted as tree gives it, with the folders above a match
  // included.
  std::vector<std::string> extracted;
};

void PrintTo(const PatternCase& row, std::ostream* os) { *os << row.name; }

class AppImagePattern : public AppImageTest, public testing::WithParamInterface<PatternCase> {};

TEST_P(AppImagePattern, ExtractsWhatThePatternMatchesWithTheFoldersAbove) {
  const auto file = recordingAppImage();

  const auto result = test_support::run(file, options({"--appimage-extract", GetParam().pattern}));

  // A pattern that matches nothing is no failure. Even then squashfs-root must exist, as tree
  // would throw on a missing folder.
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(tree(work() / "squashfs-root"), GetParam().extracted);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, AppImagePattern,
    testing::Values(PatternCase{"file", "AppRun", {"AppRun"}},
                    PatternCase{"below_folders", "usr/*/*.txt", {"usr", "usr/share", "usr/share/data.txt"}},
                    PatternCase{"folder_and_all_in_it", "usr", {"usr", "usr/share", "usr/share/data.txt"}},
                    PatternCase{"star_stays_in_its_folder", "*.txt", {}}),
    [](const auto& row) { return row.param.name; });

TEST_F(AppImageTest, ExtractionLeavesAnExistingSquashfsRootAsItWas) {
  const auto file = recordingAppImage();
  // Something of the user's is in the way. The run must neither add its files to the folder nor
  // remove it when it gives up.
  test_support::writeBytes(work() / "squashfs-root/mine.txt", "the user's");

  const auto result = test_support::run(file, options({"--appimage-extract"}));

  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("cannot make the folder to extract into: squashfs-root: File exists"), std::string::npos)
      << result.err;
  EXPECT_EQ(tree(work() / "squashfs-root"), std::vector<std::string>{"mine.txt"});
  EXPECT_EQ(test_support::readFile(work() / "squashfs-root/mine.txt"), "the user's");
}

// The sections of readelf's listing of the file: name, offset and size.
struct ListedSection {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// Finds the section's row in readelf's table, where the type, address, offset and size follow the
// name in this order. -W keeps each row on one line. Nothing is returned when the name is absent
// or the section takes no room in the file.
std::optional<ListedSection> listedSection(const fs::path& file, const std::string& name) {
  RunOptions options;
  options.arguments = {"-S", "-W", file.string()};
  const auto listing = test_support::run("/usr/bin/readelf", options);
  std::istringstream in(listing.out);
  for (std::string line; std::getline(in, line);) {
    // The spaces on both sides keep a name from matching as part of a longer one.
    const auto at = line.find(" " + name + " ");
    if (at == std::string::npos) continue;
    std::istringstream fields(line.substr(at + name.size() + 2));
    std::string type, address, offset, size;
    fields >> type >> address >> offset >> size;
    // A NOBITS section has a size but no bytes in the file, so its offset would lead to those of
    // something else.
    if (type != "PROGBITS") return std::nullopt;
    // readelf prints both in hexadecimal without a prefix: 000400 is 1024.
    return ListedSection{std::stoull(offset, nullptr, 16), std::stoull(size, nullptr, 16)};
  }
  return std::nullopt;
}

TEST(AppImageRuntimeFile, IsAStaticElfExecutableWithTheFormatsMarkAndSections) {
  const std::string bytes = test_support::readFile(kRuntime);
  ASSERT_GT(bytes.size(), 16U);
  // The literal is split because E is a hexadecimal digit, which the escape \x7f would otherwise
  // take in.
  EXPECT_EQ(bytes.substr(0, 4),
            "\x7f"
            "ELF");
  // An AppImage of type 2 carries the letters AI and the number 2 from byte 8 on, inside the ELF
  // identification.
  EXPECT_EQ(bytes.substr(8, 3), std::string("AI\x02", 3));

  RunOptions headers;
  headers.arguments = {"-l", "-W", kRuntime.string()};
  const auto programHeaders = test_support::run("/usr/bin/readelf", headers);
  ASSERT_EQ(programHeaders.status, 0) << programHeaders.err;
  // A program header of this kind names the loader the kernel must start first. Without one, the
  // runtime does not depend on the system it runs on having a matching loader.
  EXPECT_EQ(programHeaders.out.find("INTERP"), std::string::npos) << "the runtime asks for a dynamic loader";
  EXPECT_EQ(programHeaders.out.find("DYNAMIC"), std::string::npos) << "the runtime links shared libraries";

  // Room that is filled in place later, as the next test does with .upd_info. The sizes are
  // therefore fixed, and the bytes must be zero until then.
  const std::vector<std::pair<std::string, std::uint64_t>> reserved = {
      {".digest_md5", 16}, {".upd_info", 1024}, {".sha256_sig", 1024}, {".sig_key", 8192}};
  for (const auto& [name, size] : reserved) {
    const auto section = listedSection(kRuntime, name);
    // Stops the test here on failure, since the lines below dereference the section.
    ASSERT_TRUE(section) << name << " is missing or holds no bytes in the file";
    EXPECT_EQ(section->size, size) << name;
    EXPECT_EQ(bytes.substr(section->offset, section->size), std::string(size, '\0')) << name;
  }
}

TEST_F(AppImageTest, OffsetIsWhereTheImageStartsAndUpdateInformationIsThatOfItsSection) {
  const std::string runtime = test_support::readFile(kRuntime);
  const auto section = listedSection(kRuntime, ".upd_info");
  ASSERT_TRUE(section);
  const std::string information = "gh-releases-zsync|moravane|demo|latest|Demo-*x86_64.AppImage.zsync";
  std::string stamped = runtime;
  // Replaces as many bytes as it writes, so the file keeps its length and all offsets. The zeros
  // left in the section end the text.
  stamped.replace(section->offset, information.size(), information);
  const auto appDir = makeAppDir(temp.path() / "AppDir", kRecordingAppRun);
  // Put together here and not by appImage, which would take the unchanged runtime.
  test_support::writeBytes(temp.path() / "Stamped.AppImage", stamped + squashfsImage(appDir, temp.path() / "i.sqfs"));
  makeExecutable(temp.path() / "Stamped.AppImage");

  const auto offset = test_support::run(temp.path() / "Stamped.AppImage", options({"--appimage-offset"}));
  const auto update = test_support::run(temp.path() / "Stamped.AppImage", options({"--appimage-updateinformation"}));
  // An AppImage whose section was left as built must answer with an empty line, not with an error.
  const auto empty = test_support::run(recordingAppImage(), options({"--appimage-updateinformation"}));

  EXPECT_EQ(offset.status, 0) << offset.err;
  // Stamping did not change the length, so the size of the plain runtime is still where the image
  // starts.
  EXPECT_EQ(offset.out, std::to_string(runtime.size()) + "\n");
  EXPECT_EQ(update.status, 0) << update.err;
  EXPECT_EQ(update.out, information + "\n");
  EXPECT_EQ(empty.out, "\n");
  EXPECT_FALSE(fs::exists(recordFile()));
}

// The options --appimage-help names, in its order; or the options the
// runtime's page gives a row of its table.
std::vector<std::string> optionsIn(const std::string& text, const std::string& lineStart) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(lineStart)) continue;
    // Steps back from the end of lineStart by the 11 characters of "--appimage-", so that rest
    // begins with the option's full name. For "  --appimage-", 13 characters long, that is
    // position 2.
    const std::string rest = line.substr(lineStart.size() - std::string("--appimage-").size());
    // The name ends at a space in the help text and at the closing backquote in the page; with
    // neither, it is the whole rest of the line.
    found.push_back(rest.substr(0, rest.find_first_of(" `")));
  }
  return found;
}

TEST_F(AppImageTest, HelpAndTheRuntimesPageNameTheSameOptions) {
  const auto help = test_support::run(recordingAppImage(), options({"--appimage-help"}));

  const auto listed = optionsIn(help.out, "  --appimage-");
  EXPECT_EQ(listed, optionsIn(test_support::readFile(APPIMAGE_GUIDE), "| `--appimage-"));
  // Two empty lists would be equal as well, so the count shows that options were found at all. It
  // changes with every option added or removed.
  EXPECT_EQ(listed.size(), 6U) << help.out;
}

TEST_F(AppImageTest, HelpVersionAndUnknownOptions) {
  const auto file = recordingAppImage();

  const auto help = test_support::run(file, options({"--appimage-help"}));
  const auto version = test_support::run(file, options({"--appimage-version"}));
  // An unknown name with the runtime's prefix must be refused, not handed to the application as an
  // argument.
  const auto unknown = test_support::run(file, options({"--appimage-mount"}));
  const auto extraPattern = test_support::run(file, options({"--appimage-extract", "a", "b"}));

  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("APPIMAGE_EXTRACT_AND_RUN=1"), std::string::npos) << help.out;
  EXPECT_EQ(version.status, 0);
  // Only the beginning is compared, so the test does not change with each version.
  EXPECT_TRUE(version.out.starts_with("AppImage runtime ")) << version.out;
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err,
            "Test.AppImage: --appimage-mount is not an option of this runtime (--appimage-help lists them)\n");
  EXPECT_EQ(extraPattern.status, 1);
  EXPECT_EQ(extraPattern.err, "Test.AppImage: --appimage-extract takes one pattern at most\n");
  // None of the four runs may start the application, and the refused extraction must not have made
  // its folder either.
  EXPECT_FALSE(fs::exists(recordFile()));
  EXPECT_FALSE(fs::exists(work() / "squashfs-root"));
}

// Damaged AppImages: each is refused with its message, before anything of
// it runs, and leaves nothing behind.
enum class BadRun { mounted, extractAndRun, extractHere };
// For files that are damaged as a whole, where it makes no difference how the image would have
// been used.
const std::vector<BadRun> kEveryRun = {BadRun::mounted, BadRun::extractAndRun, BadRun::extractHere};
// What only matters to an application run, and what only to an extraction:
// names and links elsewhere in the image mean nothing to a mount.
const std::vector<BadRun> kApplicationRuns = {BadRun::mounted, BadRun::extractAndRun};
// extractAndRun stands in both lists, as it first extracts the image and then runs it.
const std::vector<BadRun> kExtractions = {BadRun::extractAndRun, BadRun::extractHere};

struct BadImageCase {
  std::string name;
  // Makes the AppImage in the folder; the script at the path records a run
  // as AppRun would.
  std::function<fs::path(const fs::path& folder, const fs::path& outsideScript)> make;
  // The start of the expected error output. Some rows stop early where the message goes on with
  // details that vary, such as sizes.
  std::string message;
  std::vector<BadRun> runs;
};

// Also called while kBadImages is initialised, so kRuntime has to stay defined above that table in
// this file.
std::string runtimeBytes() { return test_support::readFile(kRuntime); }

// The expected messages begin with this name, so every row has to use it.
fs::path writeAppImage(const fs::path& folder, const std::string& bytes) {
  test_support::writeBytes(folder / "Bad.AppImage", bytes);
  makeExecutable(folder / "Bad.AppImage");
  return folder / "Bad.AppImage";
}

// Changes an AppDir that would work and packs it, so that an image differs from a working one only
// by what shape does.
std::string imageOf(const fs::path& folder, const std::function<void(const fs::path&)>& shape,
                    const std::vector<std::string>& extra = {}) {
  const auto appDir = makeAppDir(folder / "AppDir", kRecordingAppRun);
  shape(appDir);
  return squashfsImage(appDir, folder / "image.sqfs", extra);
}

// The image with the only entry named "QQ" renamed: an uncompressed
// directory table holds names as they are.
std::string renamedEntry(const fs::path& folder, const std::string& name) {
  std::string image =
      imageOf(folder, [](const fs::path& appDir) { test_support::writeBytes(appDir / "QQ/inside.txt", "x"); },
              {"-noI", "-noD", "-noF", "-noX"});
  const auto at = image.find("QQ");
  // With no match there is nothing to rename, and with two the change might hit bytes that are not
  // the name.
  if (at == std::string::npos || image.find("QQ", at + 1) != std::string::npos) {
    throw std::runtime_error("the image does not hold the name QQ exactly once");
  }
  // The new name must have two characters as well, like ".." and "a/", since a different length
  // would shift everything after it in the image.
  image.replace(at, 2, name);
  return image;
}

void link(const fs::path& appDir, const std::string& name, const std::string& target) {
  fs::create_directories((appDir / name).parent_path());
  // create_symlink fails where something exists, as AppRun does in most of its rows. Removing a
  // name that is missing is no error.
  fs::remove(appDir / name);
  fs::create_symlink(target, appDir / name);
}

// The script's path climbing from a folder of any depth to the root.
std::string fromAnyDepth(const fs::path& script) {
  std::string up;
  // Going up from the root stays at the root, so surplus steps do no harm and 30 suffice for any
  // folder up to that depth.
  for (int level = 0; level < 30; ++level) up += "../";
  return up + script.relative_path().string();
}

// A row's name ends up in its test's name. The functions build their files only when the test
// runs, while the messages are put together when the program starts.
const BadImageCase kBadImages[] = {
    {"nothing_after_the_runtime",
     [](const fs::path& folder, const fs::path&) { return writeAppImage(folder, runtimeBytes()); },
     "Bad.AppImage: no SquashFS image follows the runtime: the file ends where the image would start\n", kEveryRun},
    {"not_squashfs",
     [](const fs::path& folder, const fs::path&) {
       // Longer than the 96 bytes of a SquashFS superblock, so the file is refused for what it
       // holds and not for being too short.
       return writeAppImage(folder, runtimeBytes() + std::string(8192, 'x'));
     },
     "Bad.AppImage: what follows the runtime is not a SquashFS image (offset " + std::to_string(runtimeBytes().size()) +
         ")\n",
     kEveryRun},
    {"truncated",
     [](const fs::path& folder, const fs::path&) {
       std::string filler;
       // Makes the image large, with lines that vary (0, 7919, 15838). mksquashfs pads its images
       // to 4 KiB, and half of a tiny one could lack nothing but padding.
       for (int line = 0; filler.size() < 300'000; ++line) filler += std::to_string(line * 7919) + "\n";
       std::string image =
           imageOf(folder, [&](const fs::path& appDir) { test_support::writeBytes(appDir / "usr/lib/big", filler); });
       return writeAppImage(folder, runtimeBytes() + image.substr(0, image.size() / 2));
     },
     "Bad.AppImage: the file is truncated: it holds ", kEveryRun},
    {"section_headers_past_the_end",
     [](const fs::path& folder, const fs::path&) {
       std::string bytes = runtimeBytes() + imageOf(folder, [](const fs::path&) {});
       // An offset of 2 to the power of 40, one TiB, lies past the end of any file made here.
       const std::uint64_t farAway = std::uint64_t{1} << 40U;
       // Overwrites the ELF header's field for the place of the section header table and leaves
       // the image itself intact.
       bytes.replace(offsetof(Elf64_Ehdr, e_shoff), sizeof farAway, reinterpret_cast<const char*>(&farAway),
                     sizeof farAway);
       return writeAppImage(folder, bytes);
     },
     "Bad.AppImage: the file's section header table lies past its end: the file is truncated or damaged\n", kEveryRun},
    {"no_app_run",
     [](const fs::path& folder, const fs::path&) {
       // Only running needs an AppRun, so a plain extraction is not among this row's runs.
       return writeAppImage(
           folder, runtimeBytes() + imageOf(folder, [](const fs::path& appDir) { fs::remove(appDir / "AppRun"); }));
     },
     "Bad.AppImage: the image holds no AppRun\n", kApplicationRuns},
    {"app_run_absolute_link",
     [](const fs::path& folder, const fs::path& outside) {
       // The target is a working script that would write the record, so the record's absence shows
       // that the link was not followed.
       return writeAppImage(folder, runtimeBytes() + imageOf(folder, [&](const fs::path& appDir) {
                                      link(appDir, "AppRun", outside.string());
                                    }));
     },
     "Bad.AppImage: the image's AppRun is a link that leads out of the image\n", kApplicationRuns},
    {"app_run_relative_link_out",
     [](const fs::path& folder, const fs::path& outside) {
       return writeAppImage(folder, runtimeBytes() + imageOf(folder, [&](const fs::path& appDir) {
                                      // Leads to the same script by going up, which must be
                                      // noticed without a leading slash to give it away.
                                      link(appDir, "AppRun", fromAnyDepth(outside));
                                    }));
     },
     "Bad.AppImage: the image's AppRun is a link that leads out of the image\n", kApplicationRuns},
    // Inside by its text alone (d/up/../escape is d/escape), out by the
    // link d/up, which leads to the image's root.
    {"app_run_out_through_a_link",
     [](const fs::path& folder, const fs::path&) {
       return writeAppImage(folder, runtimeBytes() + imageOf(folder, [](const fs::path& appDir) {
                                      link(appDir, "d/up", "..");
                                      link(appDir, "AppRun", "d/up/../escape");
                                    }));
     },
     "Bad.AppImage: the image's AppRun is a link that leads out of the image\n", kApplicationRuns},
    {"app_run_link_to_nothing",
     [](const fs::path& folder, const fs::path&) {
       return writeAppImage(folder, runtimeBytes() + imageOf(folder, [](const fs::path& appDir) {
                                      // Stays inside the image but leads to no entry, and so gets
                                      // a message of its own that names the target.
                                      link(appDir, "AppRun", "usr/bin/missing");
                                    }));
     },
     "Bad.AppImage: the image's AppRun is a link to usr/bin/missing, which it does not hold\n", kApplicationRuns},
    {"app_run_not_executable",
     [](const fs::path& folder, const fs::path&) {
       return writeAppImage(folder, runtimeBytes() + imageOf(folder, [](const fs::path& appDir) {
                                      // Takes the execute permission away: AppRun is found in the
                                      // image, and the run fails only when it is to be started.
                                      fs::permissions(appDir / "AppRun", static_cast<fs::perms>(0644));
                                    }));
     },
     "Bad.AppImage: cannot start ", kApplicationRuns},
    {"absolute_link",
     [](const fs::path& folder, const fs::path&) {
       return writeAppImage(
           folder, runtimeBytes() + imageOf(folder, [](const fs::path& appDir) { link(appDir, "usr/etc", "/etc"); }));
     },
     "Bad.AppImage: the image's link usr/etc leads to the absolute path /etc, out of the image\n", kExtractions},
    {"relative_link_out",
     [](const fs::path& folder, const fs::path&) {
       return writeAppImage(folder, runtimeBytes() + imageOf(folder, [](const fs::path& appDir) {
                                      // From usr/share, two steps up reach the image's root and
                                      // the third leaves it.
                                      link(appDir, "usr/share/up", "../../..");
                                    }));
     },
     "Bad.AppImage: the image's link usr/share/up (to ../../..) leads out of the image\n", kExtractions},
    {"link_out_through_a_link",
     [](const fs::path& folder, const fs::path&) {
       return writeAppImage(folder, runtimeBytes() + imageOf(folder, [](const fs::path& appDir) {
                                      link(appDir, "usr/d/up", "..");
                                      // By its text alone the target is usr/y, inside the image.
                                      // But usr/d/up leads to usr, from where two steps up leave
                                      // the image, so links on the way have to be followed to
                                      // notice it.
                                      link(appDir, "usr/x", "d/up/../../y");
                                    }));
     },
     "Bad.AppImage: the image's link usr/x (to d/up/../../y) leads out of the image\n", kExtractions},
    {"entry_named_dot_dot",
     [](const fs::path& folder, const fs::path&) {
       // Extracted as named, the folder's inside.txt would land beside squashfs-root instead of in
       // it.
       return writeAppImage(folder, runtimeBytes() + renamedEntry(folder, ".."));
     },
     "Bad.AppImage: the image holds an entry named '..' in its root, which is not a plain name\n", kExtractions},
    {"entry_name_with_a_slash",
     [](const fs::path& folder, const fs::path&) {
       return writeAppImage(folder, runtimeBytes() + renamedEntry(folder, "a/"));
     },
     "Bad.AppImage: the image holds an entry named 'a/' in its root, which is not a plain name\n", kExtractions},
};

// One image with one way to use it; each pair is a test of its own.
struct BadRunCase {
  BadImageCase image;
  BadRun run;
};

void PrintTo(const BadRunCase& row, std::ostream* os) { *os << row.image.name; }

class AppImageBadImage : public AppImageTest, public testing::WithParamInterface<BadRunCase> {};

TEST_P(AppImageBadImage, IsRefusedWithItsMessageAndRunsNothing) {
  const auto& row = GetParam();
  // Lies outside the image, in a folder the application could write to, and is the target of the
  // links that lead out.
  const fs::path outsideScript = output() / "outside.sh";
  test_support::writeBytes(outsideScript, kRecordingAppRun);
  makeExecutable(outsideScript);
  const fs::path file = row.image.make(temp.path(), outsideScript);
  // The link that leads to the image's root and up again meets the mount
  // point's folder: a file there would run.
  test_support::writeBytes(temporary() / "escape", kRecordingAppRun);
  makeExecutable(temporary() / "escape");
  const std::vector<std::string> arguments = row.run == BadRun::mounted ? std::vector<std::string>{}
                                             : row.run == BadRun::extractAndRun
                                                 ? std::vector<std::string>{"--appimage-extract-and-run"}
                                                 : std::vector<std::string>{"--appimage-extract"};

  const auto result = test_support::run(file, options(arguments));

  // The runtime's own status for a refusal; an AppRun that was started would give kAppStatus.
  EXPECT_EQ(result.status, 1) << result.out;
  EXPECT_TRUE(result.err.starts_with(row.image.message)) << result.err;
  EXPECT_FALSE(fs::exists(recordFile())) << "something of the image ran";
  // Only the script placed above may be left, so no mount point and no half-made extraction
  // remains.
  EXPECT_EQ(test_support::entries(temporary()), std::vector<std::string>{"escape"});
  EXPECT_FALSE(fs::exists(work() / "squashfs-root"));
  EXPECT_EQ(mountsBelow(temp.path()), std::vector<std::string>{});
}

// Gives each image one row for every run it lists, so an image with kEveryRun becomes three tests.
std::vector<BadRunCase> badRuns() {
  std::vector<BadRunCase> rows;
  for (const auto& image : kBadImages) {
    for (const auto run : image.runs) rows.push_back({image, run});
  }
  return rows;
}

std::string badRunName(const testing::TestParamInfo<BadRunCase>& row) {
  // Indexed by the value of BadRun, so the names must keep the order of its enumerators, and a new
  // one needs a name here.
  const char* runs[] = {"mounted", "extract_and_run", "extract"};
  return row.param.image.name + "_" + runs[static_cast<int>(row.param.run)];
}

INSTANTIATE_TEST_SUITE_P(Images, AppImageBadImage, testing::ValuesIn(badRuns()), badRunName);

}  // namespace
