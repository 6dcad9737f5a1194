// make-bundle against input that would make it hang, fill memory or the
// disk, or write a bundle that runs code from elsewhere: each is refused
// with one message naming the file, and leaves nothing behind.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "make_bundle_fixture.hpp"

namespace e2e {
namespace {

// Runs the make-bundle tool over prepared input folders and checks its exit status, its messages,
// what it leaves in the output folder and the modes of the files it copies. A shared fixture gives
// the tests an in folder, an out folder and one way to start the tool, while the free helpers fill
// in with FIFOs, sockets, jars and small runtimes. Two tables drive most cases: one of inputs to
// refuse, one of file modes and umasks. Input has to be complete before the tool starts. Under
// root two tests change course, and this id then owns the copied file or runs the tool.
constexpr unsigned kNobody = 65534;

// An ASSERT in a helper like this one returns from the helper alone: the failure is recorded, but
// the calling test goes on. The same holds for the other helpers that assert.
void makeFifo(const fs::path& file) {
  fs::create_directories(file.parent_path());
  ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0) << std::strerror(errno);
}

// A socket file, left when its socket closes.
void makeSocket(const fs::path& file) {
  // Zeroed as a whole, so the path keeps its ending NUL: strncpy below fills at most all but the
  // last byte.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a short array of fixed size, so a deep temporary folder could overflow it.
  // Strictly less leaves room for the NUL; a path too long fails here instead of binding a cut
  // name.
  ASSERT_LT(file.string().size(), sizeof(address.sun_path));
  std::strncpy(address.sun_path, file.c_str(), sizeof(address.sun_path) - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // bind is what creates the file, and nothing has to listen on it. EXPECT rather than ASSERT lets
  // control reach the close below even when bind fails.
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
  ::close(fd);
}

// A folder with libjli.so where an installed runtime has it: all the tool
// asks of a runtime to copy.
void makeRuntime(const fs::path& runtime) { writeBytes(runtime / "lib/libjli.so", "not really a library\n"); }

// A jar of probe.Probe written by the JDK's zip support.
void writeJar(const fs::path& jar, int fillerEntries, long manifestBytes) {
  // The last two arguments tell the writer how many filler entries to add and how many bytes of
  // manifest to write; callers pass 0 for what their case does not need.
  RunOptions options;
  options.arguments = {"-jar",
                       javaFixture("jar-writer.jar").string(),
                       jar.string(),
                       javaFixture("probe.jar").string(),
                       "probe.Probe",
                       std::to_string(fillerEntries),
                       std::to_string(manifestBytes)};
  // Seventy thousand entries take a while on a loaded machine.
  options.timeoutSeconds = 300;
  const auto result = run(jdkHome() / "bin/java", options);
  ASSERT_EQ(result.status, 0) << result.err;
}

// The jar with the size its central directory declares for the manifest
// replaced: the entry itself stays as it was.
void declareManifestSize(const fs::path& jar, std::uint32_t size) {
  // Patches the jar in memory and writes it back whole. No byte is inserted or removed, so the
  // offsets stored elsewhere in the archive still hold.
  std::string bytes = readFile(jar);
  // The signature that opens each file header of a zip's central directory. The first one found
  // has to be the manifest's, which the name check below confirms.
  const std::string record = std::string("PK\x01\x02", 4);
  const auto at = bytes.find(record);
  ASSERT_NE(at, std::string::npos);
  // In such a header the name starts at byte 46, and META-INF/MANIFEST.MF is 20 characters long.
  // Without this check a jar with another first entry would have the wrong size replaced.
  ASSERT_EQ(bytes.substr(at + 46, 20), "META-INF/MANIFEST.MF");
  // The uncompressed size is four bytes at offset 24, lowest byte first: 100 becomes 64 00 00 00
  // in hex, and 0xF0000000 becomes 00 00 00 F0.
  for (std::size_t i = 0; i < 4; ++i) bytes[at + 24 + i] = static_cast<char>((size >> (8 * i)) & 0xFFU);
  writeBytes(jar, bytes);
}

// Holds what the tests on bad and odd input share. Both folders lie under one temporary folder,
// which lets a case build a link from in to a folder that also holds out.
class InputSafety : public testing::Test {
 protected:
  // temp is declared last in the class but is still built before this body runs, so in() and out()
  // can already use it.
  InputSafety() {
    fs::create_directories(out());
    fs::create_directories(in());
  }

  [[nodiscard]] fs::path in() const { return temp.path() / "in"; }
  [[nodiscard]] fs::path out() const { return temp.path() / "out"; }

  // Runs the tool once and hands back its result without judging it, so the same call serves runs
  // that should fail and runs that should succeed.
  [[nodiscard]] RunResult make(std::vector<std::string> arguments, const Environment& env = {},
                               std::optional<unsigned> user = std::nullopt) const {
    RunOptions options;
    options.env = env;
    // emplace adds HOME only if env has none, so a case can set its own; otherwise the tool sees a
    // home inside the temporary folder and not the user's.
    options.env.emplace("HOME", (temp.path() / "home").string());
    options.arguments = std::move(arguments);
    // Long enough for a real runtime copy; a tool that waits on a FIFO is
    // ended well before the test's own time runs out.
    options.timeoutSeconds = 30;
    options.asUser = user;
    return run(kTool, options);
  }

  // Lists hidden names too, so a forgotten staging folder or lock file shows up. The order is
  // whatever the file system gives: sort before comparing with more than one name.
  [[nodiscard]] std::vector<std::string> outEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out())) names.push_back(entry.path().filename().string());
    return names;
  }

  // Open to everyone because one test runs the tool as another user, who has to reach the input
  // and output below this folder.
  TemporaryFolder temp{"input_safety", TemporaryFolder::Access::everyone};
};

// Joins the fixture's folders with one row of the table, so every row gets a fresh fixture of its
// own.
class Refused : public InputSafety, public testing::WithParamInterface<RefusedCase> {};

// {top} is the folder above {in} and {out}.
TEST_P(Refused, WithOneMessageNamingTheInputAndLeavesNothing) {
  // The table is built before any temporary folder exists, so its rows hold placeholders that are
  // given their paths here. {top} is made canonical because the message names the folder a link
  // resolves to, which differs if the temporary path itself contains a link.
  expectRefused(GetParam(), {.make = [this](const auto& arguments, const auto& env) { return make(arguments, env); },
                             .names = {{"{in}", in().string()},
                                       {"{out}", out().string()},
                                       {"{top}", fs::canonical(temp.path()).string()},
                                       {"{jar}", javaFixture("probe.jar").string()}},
                             .prepared = in(),
                             .unchanged = {out()},
                             .afterSteps = true});
}

// A row holds the test's name, the arguments, the exit status, the message and, where input must
// be built, a function that is given the in folder. Each row should have one thing wrong with it,
// or another refusal could come first and hide the one meant.
INSTANTIATE_TEST_SUITE_P(
    Table, Refused,
    testing::Values(
        RefusedCase{"FifoAsJar",
                    {"--main-class", "probe.Probe", "-o", "{out}/Probe.app", "{jar}", "{in}/app.jar"},
                    1,
                    "cannot read the jar {in}/app.jar: it is a FIFO",
                    [](const fs::path& in) { makeFifo(in / "app.jar"); }},
        RefusedCase{"DeviceAsJar",
                    {"--main-class", "probe.Probe", "-o", "{out}/Probe.app", "/dev/zero"},
                    1,
                    "cannot read the jar /dev/zero: it is a device"},
        RefusedCase{"FifoOnTheModulePath",
                    {"--module", "probe/probe.Probe", "--module-path", "{in}/modules", "-o", "{out}/Probe.app"},
                    1,
                    "cannot read the jar {in}/modules/app.jar: it is a FIFO",
                    [](const fs::path& in) { makeFifo(in / "modules/app.jar"); }},
        RefusedCase{"SocketAsModulePathEntry",
                    {"--module", "probe/probe.Probe", "--module-path", "{in}/app.jar", "-o", "{out}/Probe.app"},
                    1,
                    "cannot read the jar {in}/app.jar: it is a socket",
                    [](const fs::path& in) { makeSocket(in / "app.jar"); }},
        RefusedCase{"FifoAsIcon",
                    {"--main-class", "probe.Probe", "--icon", "{in}/icon.png", "-o", "{out}/Probe.app", "{jar}"},
                    1,
                    "cannot read the icon {in}/icon.png: it is a FIFO",
                    [](const fs::path& in) { makeFifo(in / "icon.png"); }},
        RefusedCase{"DeviceAsIcon",
                    {"--main-class", "probe.Probe", "--icon", "/dev/zero", "-o", "{out}/Probe.app", "{jar}"},
                    1,
                    "cannot read the icon /dev/zero: it is a device"},
        RefusedCase{"SvgIconPastItsBound",
                    {"--main-class", "probe.Probe", "--icon", "{in}/big.svg", "-o", "{out}/Probe.app", "{jar}"},
                    1,
                    "{in}/big.svg is not an icon: it is not a PNG or XPM image, and too large for an SVG icon",
                    [](const fs::path& in) {
                      // Well-formed SVG with 9 MiB (9,437,184 bytes) of blanks inside, so its size
                      // is the thing to refuse and not its syntax.
                      writeBytes(in / "big.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\">" +
                                                     std::string(std::size_t{9} << 20U, ' ') + "</svg>");
                    }},
        RefusedCase{"FifoInTheRuntime",
                    {"--main-class", "probe.Probe", "--runtime-copy", "{in}/jdk", "-o", "{out}/Probe.app", "{jar}"},
                    1,
                    "cannot copy the runtime's file {in}/jdk/lib/pipe: it is not a file, folder or link",
                    [](const fs::path& in) {
                      // The library comes first so that the folder passes for a runtime; the FIFO
                      // beside it is then the one thing that cannot be copied.
                      makeRuntime(in / "jdk");
                      makeFifo(in / "jdk/lib/pipe");
                    }},
        RefusedCase{"RuntimeLinkToAFolderHoldingTheBundle",
                    {"--main-class", "probe.Probe", "--runtime-copy", "{in}/jdk", "-o", "{out}/Probe.app", "{jar}"},
                    1,
                    "cannot copy the runtime's file {in}/jdk/lib/above: it leads to {top}, which holds the bundle",
                    [](const fs::path& in) {
                      makeRuntime(in / "jdk");
                      // The parent of in also holds out. Following this link would copy the bundle
                      // being made into itself, over and over.
                      fs::create_directory_symlink(in.parent_path(), in / "jdk/lib/above");
                    }},
        RefusedCase{"ManifestBomb",
                    {"--main-jar", "{in}/bomb.jar", "-o", "{out}/Probe.app"},
                    1,
                    "cannot unpack META-INF/MANIFEST.MF from the jar {in}/bomb.jar: it is larger than 1 MiB",
                    [](const fs::path& in) { writeJar(in / "bomb.jar", 0, 64L << 20); }},
        RefusedCase{"ManifestDeclaredAt4GiB",
                    {"--main-jar", "{in}/lying.jar", "-o", "{out}/Probe.app"},
                    1,
                    "cannot unpack META-INF/MANIFEST.MF from the jar {in}/lying.jar: it is larger than 1 MiB",
                    [](const fs::path& in) {
                      // Asks for 0 manifest bytes, so whatever the tool refuses here comes from
                      // the declared size and not from the data.
                      writeJar(in / "lying.jar", 0, 0);
                      // 0xF0000000 is 4,026,531,840 bytes. The expected message is the one for a
                      // manifest that really is too large, so the declared size alone must be
                      // enough to refuse it.
                      declareManifestSize(in / "lying.jar", 0xF0000000U);
                    }},
        RefusedCase{"ManifestLongerThanDeclared",
                    {"--main-jar", "{in}/short.jar", "-o", "{out}/Probe.app"},
                    1,
                    "cannot unpack META-INF/MANIFEST.MF from the jar {in}/short.jar",
                    [](const fs::path& in) {
                      // Both 4096 and the 100 declared next are far below 1 MiB, so the size limit
                      // does not come into play: the data running on past its declared end is what
                      // must be noticed.
                      writeJar(in / "short.jar", 0, 4096);
                      declareManifestSize(in / "short.jar", 100);
                    }},
        RefusedCase{"ColonInAJarsName",
                    {"--main-class", "probe.Probe", "-o", "{out}/Probe.app", "{in}/my:app.jar"},
                    1,
                    "the jar {in}/my:app.jar has a ':' in its name, which would split the class path",
                    [](const fs::path& in) { fs::copy_file(javaFixture("probe.jar"), in / "my:app.jar"); }},
        RefusedCase{"ColonInTheMainJarsName",
                    {"--main-jar", "{in}/my:app.jar", "-o", "{out}/Probe.app"},
                    1,
                    "the jar {in}/my:app.jar has a ':' in its name, which would split the class path",
                    [](const fs::path& in) { fs::copy_file(javaFixture("probe.jar"), in / "my:app.jar"); }},
        RefusedCase{
            "ControlCharacterInTheName",
            {"--main-class", "probe.Probe", "--name",
             "Pro\x01"
             "be",
             "-o", "{out}/Probe.app", "{jar}"},
            1,
            "the CFBundleName value cannot go into Info.plist: it is not UTF-8 text without control characters"},
        RefusedCase{
            "ControlCharacterInTheBundlesName",
            {"--main-class", "probe.Probe", "-o", "{out}/Pro\x1b[31mbe.app", "{jar}"},
            1,
            "the CFBundleName value cannot go into Info.plist: it is not UTF-8 text without control characters"},
        RefusedCase{
            "InvalidUtf8InAnArgument",
            {"--main-class", "probe.Probe", "--argument", "caf\xe9", "-o", "{out}/Probe.app", "{jar}"},
            1,
            "the JVMArguments value cannot go into Info.plist: it is not UTF-8 text without control characters"},
        RefusedCase{"CarriageReturnInAJvmOption",
                    {"--main-class", "probe.Probe", "--jvm-option", "-Da=b\r", "-o", "{out}/Probe.app", "{jar}"},
                    1,
                    "the JVMOptions value cannot go into Info.plist: it is not UTF-8 text without control characters"},
        RefusedCase{"NonCharacterInADefaultOptionsKey",
                    {"--main-class", "probe.Probe", "--default-option", "k\xef\xbf\xbf=-Xmx1g", "-o", "{out}/Probe.app",
                     "{jar}"},
                    1,
                    "the JVMDefaultOptions value cannot go into Info.plist: it is not UTF-8 text without control "
                    "characters"}),
    [](const auto& p) { return p.param.name; });

// jar writes a Zip64 end record once a jar has more than 65,535 entries; the
// main class comes after all of them.
TEST_F(InputSafety, AJarOfMoreThan65535EntriesIsReadWhole) {
  // The count in a zip's ordinary end record has 16 bits, so 70,000 entries cannot be told by it.
  // A reader that trusts that field would stop early and miss the main class.
  writeJar(in() / "many.jar", 70000, 0);
  // The same jar is given once with a main class and once as the main jar. Each run has its own
  // output, so neither needs --force to replace the other's bundle.
  for (const auto& arguments :
       {std::vector<std::string>{"--main-class", "probe.Probe", "-o", (out() / "ByClass.app").string(),
                                 (in() / "many.jar").string()},
        std::vector<std::string>{"--main-jar", (in() / "many.jar").string(), "-o", (out() / "ByJar.app").string()}}) {
    const auto result = make(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    // --quiet is not given, so a warning about the jar would appear here and fail the test even
    // though the status is 0.
    EXPECT_EQ(result.err, "");
  }
  EXPECT_TRUE(fs::is_regular_file(out() / "ByClass.app/Contents/Java/many.jar"));
  EXPECT_TRUE(fs::is_regular_file(out() / "ByJar.app/Contents/Java/many.jar"));
}

// Links inside the runtime stay links, loops included; links that lead out
// of it bring what they lead to; a link to nothing has nothing to copy.
TEST_F(InputSafety, RuntimeCopyKeepsInnerLinksAndCopiesOuterOnes) {
  const fs::path jdk = in() / "jdk";
  makeRuntime(jdk);
  writeBytes(in() / "etc/net.properties", "outside\n");
  writeBytes(in() / "etc/security/java.policy", "policy\n");
  // Seen from lib, \"..\" is the runtime's own root, so a copy that followed this link would never
  // end.
  fs::create_directory_symlink("..", jdk / "lib/again");
  // An absolute link to the same root. Kept as it is, it would tie the bundle to the original
  // runtime, so the copy is expected to hold the relative \"..\" instead.
  fs::create_directory_symlink(jdk, jdk / "lib/home");
  // A roundabout path to a file in the same folder; the copy is expected to name it directly, as
  // libjli.so.
  fs::create_symlink("../lib/libjli.so", jdk / "lib/jli.so");
  fs::create_directories(jdk / "conf");
  fs::create_symlink(in() / "etc/net.properties", jdk / "conf/net.properties");
  fs::create_directory_symlink(in() / "etc/security", jdk / "conf/security");
  // A loop outside the runtime: etc/security/up leads back to etc, which holds security. It is
  // reached through conf/security, so the copy meets it while already following an outer link.
  fs::create_directory_symlink(in() / "etc", in() / "etc/security/up");
  fs::create_symlink(in() / "missing", jdk / "lib/src.zip");

  const auto result = make({"--main-class", "probe.Probe", "--runtime-copy", jdk.string(), "-o",
                            (out() / "Probe.app").string(), javaFixture("probe.jar").string()});
  ASSERT_EQ(result.status, 0) << result.err;
  const fs::path home = out() / "Probe.app/Contents/PlugIns/runtime/Contents/Home";
  EXPECT_EQ(fs::read_symlink(home / "lib/again"), "..");
  EXPECT_EQ(fs::read_symlink(home / "lib/home"), "..");
  EXPECT_EQ(fs::read_symlink(home / "lib/jli.so"), "libjli.so");
  // Read through a link the text would be the same, so the content check below proves a real copy
  // only together with this one.
  EXPECT_FALSE(fs::is_symlink(home / "conf/net.properties"));
  EXPECT_EQ(readFile(home / "conf/net.properties"), "outside\n");
  EXPECT_FALSE(fs::is_symlink(home / "conf/security"));
  EXPECT_EQ(readFile(home / "conf/security/java.policy"), "policy\n");
  // The outer folder's own link back up leads to the folder copied for it.
  EXPECT_FALSE(fs::is_symlink(home / "conf/security/up"));
  // conf/security stands for etc/security alone, so its up leads to a folder not copied yet, and
  // all of etc is copied in its place.
  EXPECT_EQ(readFile(home / "conf/security/up/net.properties"), "outside\n");
  // One level further down the loop closes: up/security/up leads to etc again, which now has its
  // copy at conf/security/up, and from up/security that is \"..\".
  EXPECT_EQ(fs::read_symlink(home / "conf/security/up/security/up"), "..");
  // symlink_status looks at the link itself. Plain exists would follow it and answer false even if
  // the dangling link had been copied.
  EXPECT_FALSE(fs::exists(fs::symlink_status(home / "lib/src.zip")));
}

// Where the file lies that the bundle copies.
enum class Place { applicationFolder, namedJar, runtime, linkFromApplicationFolder };

// Modes are octal and cover all twelve bits, so an expected 0755 also says that the setuid, setgid
// and sticky bits are gone.
struct CopiedModeCase {
  const char* name;
  Place place;
  mode_t mode;    // the file's
  mode_t umask;   // the tool's
  mode_t copied;  // the copy's
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const CopiedModeCase& c, std::ostream* os) { *os << c.name; }

// Adds a row of modes to the shared folders, so every row prepares and copies its own file.
class CopiedMode : public InputSafety, public testing::WithParamInterface<CopiedModeCase> {};

// A copy lends the bundle's owner no setuid or setgid program and leaves no
// file that others may write, and the umask takes its part as it does for cp.
// As root the file belongs to another user, whose program a copy with its
// mode would make setuid root. Folders are made anew, whatever the source's
// mode.
TEST_P(CopiedMode, KeepsNoPrivilegeNorWriteForOthers) {
  const auto& c = GetParam();
  const fs::path jar = javaFixture("probe.jar");
  fs::create_directories(in() / "app");
  fs::copy_file(jar, in() / "app/probe.jar");
  makeRuntime(in() / "jdk");
  // file is the source whose mode is under test, folder the source folder around it, and copy the
  // bundle's folder where the file should arrive. An empty folder means that the case has no
  // folder to check.
  fs::path file;
  fs::path folder;
  fs::path copy;
  std::vector<std::string> arguments{"--quiet", "-o", (out() / "Probe.app").string()};
  const auto add = [&](std::initializer_list<std::string> more) { arguments.insert(arguments.end(), more); };
  switch (c.place) {
    case Place::applicationFolder:
    case Place::linkFromApplicationFolder:
      folder = in() / "app/bin";
      // Behind a link the program lies outside the application folder, and bin holds just the
      // link. Both are called tool, so the name looked up in the copy is the same either way.
      file = c.place == Place::applicationFolder ? folder / "tool" : in() / "elsewhere/tool";
      copy = out() / "Probe.app/Contents/Java/bin";
      add({"--input", (in() / "app").string(), "--main-jar", "probe.jar"});
      break;
    case Place::namedJar:
      // folder stays empty here, which skips the folder steps and checks below.
      file = in() / "named.jar";
      copy = out() / "Probe.app/Contents/Java";
      add({"--main-class", "probe.Probe", file.string()});
      break;
    case Place::runtime:
      folder = in() / "jdk/bin";
      file = folder / "tool";
      copy = out() / "Probe.app/Contents/PlugIns/runtime/Contents/Home/bin";
      add({"--main-class", "probe.Probe", "--runtime-copy", (in() / "jdk").string(), jar.string()});
      break;
  }
  if (!folder.empty()) fs::create_directories(folder);
  // A jar named on the command line must really hold probe.Probe for the run to succeed; elsewhere
  // a small script is enough.
  if (c.place == Place::namedJar) {
    fs::copy_file(jar, file);
  } else {
    writeBytes(file, "#!/bin/sh\n");
  }
  if (c.place == Place::linkFromApplicationFolder) fs::create_symlink(file, folder / "tool");
  if (!folder.empty()) {
    // 03777 adds setgid and sticky to full access for all, so a bundle folder that took over the
    // source's mode would show it. chmod sets it exactly, where creating the folder would go
    // through the test's own umask.
    ASSERT_EQ(::chmod(folder.c_str(), 03777), 0) << std::strerror(errno);
  }
  // chown clears the setuid and setgid bits: the mode comes after.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0) << std::strerror(errno);
  }
  ASSERT_EQ(::chmod(file.c_str(), c.mode), 0) << std::strerror(errno);

  // The umask belongs to the whole process and the tool inherits it. It is set after the input is
  // ready, so that it cannot alter the source modes, and put back before any ASSERT can leave the
  // test, or later tests would run under it.
  const mode_t before = ::umask(c.umask);
  const auto result = make(arguments);
  ::umask(before);
  ASSERT_EQ(result.status, 0) << result.err;
  struct stat status {};
  // lstat does not follow links, so a link left in place of a copy is judged by its own mode and
  // not by that of the program behind it.
  ASSERT_EQ(::lstat((copy / file.filename()).c_str(), &status), 0) << std::strerror(errno);
  // The copy keeps the source's permission bits less the special ones and the umask's: 04775 under
  // 022 loses 04000 to give 0775, then the group's write bit to give 0755.
  EXPECT_EQ(status.st_mode & 07777U, c.copied) << std::oct << (status.st_mode & 07777U);
  if (!folder.empty()) {
    ASSERT_EQ(::stat(copy.c_str(), &status), 0) << std::strerror(errno);
    // A new folder starts from 0777 and loses the umask's bits: 0750 under 027, 0700 under 077.
    // The source's 03000 must not appear.
    EXPECT_EQ(status.st_mode & 07777U, 0777U & ~c.umask) << std::oct << (status.st_mode & 07777U);
  }
}

// Columns after the place are the source's mode, the tool's umask and the copy's mode. 01666 under
// 022 gives 0644, and 06775 under 077 gives 0700.
INSTANTIATE_TEST_SUITE_P(
    Table, CopiedMode,
    testing::Values(CopiedModeCase{"SetuidProgramInTheApplicationsFolder", Place::applicationFolder, 04755, 022, 0755},
                    CopiedModeCase{"SetuidProgramBehindALink", Place::linkFromApplicationFolder, 04775, 022, 0755},
                    CopiedModeCase{"SetgidProgramInTheRuntime", Place::runtime, 02755, 022, 0755},
                    CopiedModeCase{"StickyWorldWritableFileInTheRuntime", Place::runtime, 01666, 022, 0644},
                    CopiedModeCase{"WorldWritableJar", Place::namedJar, 0666, 022, 0644},
                    CopiedModeCase{"ProgramUnderTheUsersUmask", Place::applicationFolder, 0755, 027, 0750},
                    CopiedModeCase{"OwnerOnlyUnderATightUmask", Place::linkFromApplicationFolder, 06775, 077, 0700}),
    [](const auto& p) { return p.param.name; });

// A file the tool cannot read stops it, named, rather than leaving a bundle
// whose runtime lacks it. As root every file is readable: the tool then runs
// as nobody.
TEST_F(InputSafety, RuntimeFileItCannotReadStopsTheTool) {
  const fs::path jdk = in() / "jdk";
  makeRuntime(jdk);
  writeBytes(jdk / "lib/modules", "secret\n");
  // With no permission bits even the owner is refused, so an ordinary user needs no other account
  // for this test.
  fs::permissions(jdk / "lib/modules", fs::perms::none);
  // Lets nobody write to out. Otherwise the run under root would fail at creating the bundle, with
  // another message than the one expected.
  fs::permissions(out(), fs::perms::all);
  const auto result = make({"--main-class", "probe.Probe", "--runtime-copy", jdk.string(), "-o",
                            (out() / "Probe.app").string(), javaFixture("probe.jar").string()},
                           {}, ::geteuid() == 0 ? std::optional(kNobody) : std::nullopt);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "make-bundle: cannot copy the runtime's file " + (jdk / "lib/modules").string() + ": Permission denied\n");
  // Hidden names count here too, so the partly copied bundle and the tool's working files must all
  // be gone after the failure.
  EXPECT_EQ(outEntries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace e2e
