/*
 * Checks that the tool refuses bad input with an exact message and exit status, and that what was
 * there before stays as it was. The first table covers bad command lines and bad files, run
 * through expectRefused() against a folder prepared afresh by each test. The second covers a
 * destination that cannot be written, with the tool run inside its own mount namespace on a tiny
 * file system. Both tables are plain data, so a new case is usually just a new row.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "make_bundle_fixture.hpp"
#include "png_image.hpp"

namespace e2e {
namespace {

// Three rows expect this same text, for a leading blank, a prefix and digits outside ASCII, so a
// change of the tool's wording is followed here once.
constexpr const char* kJvmVersionForm =
    "--jvm-version takes a Java version of ASCII digits and dots, such as 17, 17+, 1.8 or 17..21, without blanks, "
    "prefixes or leading zeros";

// Each RefusedCase row gives a test name, the arguments, the expected exit status and the expected
// message, in that order.
class BadInput : public MakeBundle, public testing::WithParamInterface<RefusedCase> {};

// The output folder holds the rows' bad files, and a bundle and a desktop
// entry of an earlier run: nothing in it changes.
TEST_P(BadInput, FailsWithOneClearMessageAndLeavesNothing) {
  // The destination of the row without --force. An empty Contents is enough, since the refusal
  // rests on the path being there and not on what it holds.
  fs::create_directories(out() / "Existing.app/Contents");
  // The lib folder exists but has no libjli.so, so the row reaches the check for that very file
  // instead of failing on a missing folder.
  fs::create_directories(out() / "no-runtime/lib");
  { std::ofstream(out() / "notes.jar") << "not a zip\n"; }
  // A PNG starts with an 8-byte signature, then the header chunk: 4 bytes of length, 4 of type, 13
  // of data and 4 of checksum, 33 in all. Twenty bytes therefore end right after the width, within
  // the header. The 33 used for the next file keeps the header whole and cuts just behind it, so
  // that one must fail on its image data instead.
  writeBytes(out() / "cut.png", kPng.substr(0, 20));
  // A sound 48x48 header, with junk where the image data should be.
  writeBytes(out() / "junk.png", pngImage(48, 48).substr(0, 33) + std::string(200, 'j'));
  // A byte of the image data changed: its chunk's checksum no longer holds.
  std::string damaged = pngImage(48, 48);
  // The signature and header fill bytes 0 to 32, and the next chunk's length and type bytes 33 to
  // 40, so byte 45 lies in that chunk's data. An exclusive or with a value other than zero is sure
  // to change the byte, whatever it was, while the file keeps its length and its chunk structure.
  damaged[45] = static_cast<char>(damaged[45] ^ 0x55);
  writeBytes(out() / "damaged.png", damaged);
  // Well-formed XML whose root element is html, so a check that looks only for the XML declaration
  // would take it for an SVG.
  writeBytes(out() / "page.svg", "<?xml version=\"1.0\"?>\n<html><body/></html>\n");
  writeBytes(out() / "Existing.desktop", "[Desktop Entry]\n");
  // The callback lets expectRefused() run the tool through this fixture's make(). The names are
  // the placeholders that rows use in arguments and messages alike, because the real paths are
  // known only at run time. The whole output folder is listed as unchanged, so the files above
  // must all be written before this call, and a half-made Probe.app counts as a failure.
  expectRefused(GetParam(), {.make = [this](const auto& arguments, const auto& env) { return make(arguments, env); },
                             .names = {{"{out}", out().string()},
                                       {"{jar}", javaFixture("probe.jar").string()},
                                       {"{modjar}", javaFixture("probe-module.jar").string()}},
                             .unchanged = {out()}});
}

// Status 1 marks what the tool finds in files, status 2 a command line that is wrong in itself.
// TwoRuntimes names a folder that is no runtime, yet expects the conflict of options to be
// reported, so the command line is judged first. Versions compare by major number: "1.21+" counts
// as 21, which puts a maximum of 17 below it, and "1.6" counts as 6, below the launcher's 7. The
// twenty nines exceed a 64-bit integer, so a parser that wraps around would miss the limit of 999.
INSTANTIATE_TEST_SUITE_P(
    Table, BadInput,
    testing::Values(
        RefusedCase{"MainClassInNoJar",
                    {"--main-class", "app.Missing", "-o", "{out}/Probe.app", "{jar}"},
                    1,
                    "the main class app.Missing is in none of the jars"},
        RefusedCase{"JarNotAZip",
                    {"--main-class", "probe.Probe", "-o", "{out}/Probe.app", "{jar}", "{out}/notes.jar"},
                    1,
                    "{out}/notes.jar is not a jar: it is not a zip archive"},
        RefusedCase{
            "RuntimeWithoutLibjli",
            {"--main-class", "probe.Probe", "--runtime-copy", "{out}/no-runtime", "-o", "{out}/Probe.app", "{jar}"},
            1,
            "{out}/no-runtime is not a Java runtime: it has no lib/libjli.so"},
        RefusedCase{"ExistingDestinationWithoutForce",
                    {"--main-class", "probe.Probe", "-o", "{out}/Existing.app", "{jar}"},
                    1,
                    "{out}/Existing.app exists; --force replaces it"},
        RefusedCase{"MainJarNamesNoMainClass",
                    {"--main-jar", "{modjar}", "-o", "{out}/Probe.app"},
                    1,
                    "{modjar} names no Main-Class in its manifest"},
        RefusedCase{"IconNotAnImage",
                    {"--main-class", "probe.Probe", "--icon", "{out}/notes.jar", "-o", "{out}/Probe.app", "{jar}"},
                    1,
                    "{out}/notes.jar is not an icon: it is not a PNG, SVG or XPM image"},
        RefusedCase{"IconPngCutShort",
                    {"--main-class", "probe.Probe", "--icon", "{out}/cut.png", "-o", "{out}/Probe.app", "{jar}"},
                    1,
                    "{out}/cut.png is not an icon: its PNG header is cut short or damaged"},
        RefusedCase{"IconPngWithJunkAfterItsHeader",
                    {"--main-class", "probe.Probe", "--icon", "{out}/junk.png", "-o", "{out}/Probe.app", "{jar}"},
                    1,
                    "{out}/junk.png is not an icon: its PNG image data is cut short or damaged"},
        RefusedCase{"IconPngWithDamagedImageData",
                    {"--main-class", "probe.Probe", "--icon", "{out}/damaged.png", "-o", "{out}/Probe.app", "{jar}"},
                    1,
                    "{out}/damaged.png is not an icon: its PNG image data is cut short or damaged"},
        RefusedCase{"IconXmlButNotSvg",
                    {"--main-class", "probe.Probe", "--icon", "{out}/page.svg", "-o", "{out}/Probe.app", "{jar}"},
                    1,
                    "{out}/page.svg is not an icon: it is XML but not an SVG image"},
        RefusedCase{"ExistingDesktopEntryWithoutForce",
                    {"--main-class", "probe.Probe", "--desktop-entry", "{out}/Existing.desktop", "-o",
                     "{out}/Probe.app", "{jar}"},
                    1,
                    "{out}/Existing.desktop exists; --force replaces it"},
        RefusedCase{"UnknownOption", {"--colour"}, 2, "unknown option --colour"},
        RefusedCase{"DocumentTypeWithoutExtensionsOrMimeTypes",
                    {"--main-class", "probe.Probe", "--document-type", "Text:", "-o", "{out}/Probe.app", "{jar}"},
                    2,
                    "--document-type takes NAME:EXTS[:MIMES[:ROLE]]"},
        RefusedCase{
            "DocumentTypeWithAnUnknownMediaType",
            {"--main-class", "probe.Probe", "--document-type", "Text:txt:txt/plain", "-o", "{out}/Probe.app", "{jar}"},
            2,
            "--document-type: txt/plain is not a MIME type"},
        RefusedCase{
            "DesktopEntryNotNamedDotDesktop",
            {"--main-class", "probe.Probe", "--desktop-entry", "{out}/probe.txt", "-o", "{out}/Probe.app", "{jar}"},
            2,
            "--desktop-entry takes a file name ending in .desktop"},
        RefusedCase{"TerminalWithoutDesktopEntry",
                    {"--main-class", "probe.Probe", "--terminal", "-o", "{out}/Probe.app", "{jar}"},
                    2,
                    "--terminal and --no-terminal need --desktop-entry, --install or --package"},
        RefusedCase{"WindowClassWithoutDesktopEntry",
                    {"--main-class", "probe.Probe", "--window-class", "Probe", "-o", "{out}/Probe.app", "{jar}"},
                    2,
                    "--category, --comment and --window-class need --desktop-entry, --install or --package"},
        RefusedCase{"WindowClassWithAControlCharacter",
                    {"--main-class", "probe.Probe", "--desktop-entry", "{out}/probe.desktop", "--window-class",
                     "Probe\nExec=/bin/sh", "-o", "{out}/Probe.app", "{jar}"},
                    2,
                    "--window-class takes UTF-8 text without control characters"},
        RefusedCase{"InstallWithoutIdentifier",
                    {"--main-class", "probe.Probe", "--install", "-o", "{out}/Probe.app", "{jar}"},
                    2,
                    "--install needs an --identifier of letters, digits, '.', '-' and '_', such as com.example.App"},
        RefusedCase{
            "NoEntryPoint", {"-o", "{out}/Probe.app", "{jar}"}, 2, "give one of --main-class, --main-jar and --module"},
        RefusedCase{
            "TwoRuntimes",
            {"--main-class", "probe.Probe", "--jlink", "--runtime-copy", "{out}", "-o", "{out}/Probe.app", "{jar}"},
            2,
            "--runtime-copy and --jlink exclude each other"},
        RefusedCase{"NotAnAppName",
                    {"--main-class", "probe.Probe", "-o", "{out}/Probe", "{jar}"},
                    2,
                    "the bundle's name must end in .app"},
        RefusedCase{
            "TrainingTimeNotWholeSeconds",
            {"--main-class", "probe.Probe", "--archive", "--archive-time", "1.5", "-o", "{out}/Probe.app", "{jar}"},
            2,
            "--archive-time takes whole seconds from 1 to 86400"},
        RefusedCase{"MaximumVersionNotAMajorVersion",
                    {"--main-class", "probe.Probe", "--jvm-max-version", "21+", "-o", "{out}/Probe.app", "{jar}"},
                    2,
                    "--jvm-max-version takes a major Java version, such as 21"},
        RefusedCase{"MaximumVersionBelowJvmVersion",
                    {"--main-class", "probe.Probe", "--jvm-max-version", "17", "--jvm-version", "1.21+", "-o",
                     "{out}/Probe.app", "{jar}"},
                    2,
                    "--jvm-max-version must be at least 21, the major version of --jvm-version"},
        RefusedCase{"MaximumVersionBelowTheLaunchersMinimum",
                    {"--main-class", "probe.Probe", "--jvm-max-version", "6", "-o", "{out}/Probe.app", "{jar}"},
                    2,
                    "--jvm-max-version must be at least 7"},
        // Version texts the launcher would read otherwise than the tool, or
        // not at all: each would have made a bundle that never starts, or
        // starts on any Java.
        RefusedCase{"JvmVersionWithBlankAboveTheMaximum",
                    {"--main-class", "probe.Probe", "--jvm-version", " 21", "--jvm-max-version", "17", "-o",
                     "{out}/Probe.app", "{jar}"},
                    2,
                    kJvmVersionForm},
        RefusedCase{"JvmVersionWithPrefix",
                    {"--main-class", "probe.Probe", "--jvm-version", "java21", "-o", "{out}/Probe.app", "{jar}"},
                    2,
                    kJvmVersionForm},
        RefusedCase{
            "JvmVersionInArabicIndicDigits",
            {"--main-class", "probe.Probe", "--jvm-version", "\xd9\xa2\xd9\xa1", "-o", "{out}/Probe.app", "{jar}"},
            2,
            kJvmVersionForm},
        RefusedCase{
            "JvmVersionOfTwentyNines",
            {"--main-class", "probe.Probe", "--jvm-version", "99999999999999999999", "-o", "{out}/Probe.app", "{jar}"},
            2,
            "--jvm-version names a Java version above 999, the newest it takes"},
        RefusedCase{"JvmVersionRangeEndingBelowItsStart",
                    {"--main-class", "probe.Probe", "--jvm-version", "21..17", "-o", "{out}/Probe.app", "{jar}"},
                    2,
                    "--jvm-version ends its range below its start"},
        RefusedCase{"JvmVersionBelowTheLaunchersMinimum",
                    {"--main-class", "probe.Probe", "--jvm-version", "1.6", "-o", "{out}/Probe.app", "{jar}"},
                    2,
                    "--jvm-version names Java 6; the oldest Java the launcher starts is 7"},
        RefusedCase{"MaximumVersionBeyondTheNewest",
                    {"--main-class", "probe.Probe", "--jvm-max-version", "1000", "-o", "{out}/Probe.app", "{jar}"},
                    2,
                    "--jvm-max-version takes a major Java version up to 999"},
        RefusedCase{"ArchiveWithSharingTurnedOff",
                    {"--main-class", "probe.Probe", "--archive", "--jvm-option", "-Xshare:off", "-o", "{out}/Probe.app",
                     "{jar}"},
                    2,
                    "--archive makes its own class-data options: leave out -Xshare:off"}),
    [](const auto& p) { return p.param.name; });

// One way for writing to fail, together with the system's reason that the tool must pass on.
struct FileSystemCase {
  const char* name;
  // This text is appended to "remount," in the shell script, so it must be a valid list of mount
  // options.
  const char* mount;    // the options the tiny file system is mounted again with
  const char* message;  // {dir} and {launcher} stand for paths
};

// Gives failure reports the row's name; GoogleTest looks it up in the namespace of FileSystemCase.
void PrintTo(const FileSystemCase& c, std::ostream* os) { *os << c.name; }

// The fixture's tmp() folder serves as the mount point, and the mount is seen only by the
// processes inside the namespace.
class UnwritableFileSystem : public MakeBundle, public testing::WithParamInterface<FileSystemCase> {};

// The destination is a file system of 64 KiB, too small for the launcher,
// mounted in a mount namespace of the tool's own so that the machine's
// mounts stay as they are, and so that neither root nor a normal user is
// needed. An old bundle is made on it first; then it is made read-only, or
// left to fill up.
TEST_P(UnwritableFileSystem, FailsWithItsReasonAndLeavesTheOldBundleAlone) {
  const fs::path unshare = "/usr/bin/unshare";
  // A trial run with the same kind of namespace and mount. Some kernels and containers forbid
  // either, and then the test is skipped, since nothing could be learnt about the tool.
  RunOptions probe;
  probe.arguments = {"--mount", "--map-root-user", "mount", "-t", "tmpfs", "-o", "ro", "tmpfs", tmp().string()};
  if (run(unshare, probe).status != 0) GTEST_SKIP() << "no mount namespaces here";
  RunOptions options;
  // The word "sh" after the script becomes $0, so the folder is $1, the tool $2, the jar $3 and
  // the row's mount options $4. Passing paths this way keeps blanks in them harmless. The && and
  // || chain exits with 99 if any step of the setup fails, which leaves the expected output
  // missing instead of testing the tool on a wrong file system. The old bundle has to be written
  // before the remount, as a read-only one would refuse it. A remount with rw names no size, and
  // the 64 KiB limit stays.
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
  // The script ends with cat, so the status of this run is not the tool's; the tool's own status
  // comes back as the text "status 1" in the output.
  const auto result = run(unshare, options);
  // The launcher's path is built from MAKE_BUNDLE_PARTS, the folder of parts set by the build,
  // because the message for a full disk names the source of the copy.
  const std::string message = test_support::substituted(
      GetParam().message,
      {{"{dir}", tmp().string()}, {"{launcher}", (fs::path(MAKE_BUNDLE_PARTS) / "launcher").string()}});
  // The complete error output is compared, so a second message or a stray line from mount fails
  // the test as well.
  EXPECT_EQ(result.err, "make-bundle: " + message + "\n");
  // ls -A also lists names that start with a dot, so a hidden temporary folder left beside
  // Probe.app would show up. The last line is the old Info.plist, still there although --force was
  // given: the old bundle may go only once the new one is complete.
  EXPECT_EQ(result.out, "status 1\nProbe.app\nold\n");
}

// The read-only row fails at the first write into the folder, the full one later, while the
// launcher is being copied. Unlike permission bits, both conditions also stop root, which is what
// the tool runs as inside the namespace.
INSTANTIATE_TEST_SUITE_P(
    Table, UnwritableFileSystem,
    testing::Values(FileSystemCase{"ReadOnly", "ro", "cannot write in {dir}: Read-only file system"},
                    FileSystemCase{"Full", "rw", "cannot copy {launcher} to the bundle: No space left on device"}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace e2e
