// What goes into a package: the defaults taken from the bundle, the
// values dpkg and rpm would refuse or misread refused before anything is
// written, and text that reaches Debian's control file and rpm's build recipe
// as text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "make_bundle_fixture.hpp"

namespace e2e {
namespace {

// The bundle's Info.plist as text.
std::string infoText(const fs::path& bundle) { return readFile(bundle / "Contents/Info.plist"); }

// A test's inputs and outputs live below one temporary folder: the jar and icons at its top, the
// bundle and packages in out(). GoogleTest builds a fresh fixture for each test, so a check that
// out() is empty can't be upset by an earlier test. The tests go through make, makeWith or
// runTool, or fill in RunOptions themselves when they need other arguments or variables.
class PackageInput : public testing::Test {
 protected:
  // The members are initialised before this body runs, so temp can be used here although it is
  // declared last. The output folder has to exist and be empty from the start, because refusals()
  // names it as the folder that must stay unchanged.
  PackageInput() {
    fs::create_directories(temp.path() / "home");
    fs::create_directories(out());
    // One icon that passes and two that don't: 48x48 has a folder in the icon theme, 50x50 has
    // none, and 48x32 is not square. The rows spell these files out as {temp}/icon50x50.png and
    // the like, so a size changed here must be changed there too.
    writeBytes(icon(48, 48), pngImage(48, 48));
    writeBytes(icon(50, 50), pngImage(50, 50));
    writeBytes(icon(48, 32), pngImage(48, 32));
    // Executable, as Debian ships some applications' jars (Logisim's): the
    // package must not keep it so.
    fs::copy_file(javaFixture("probe.jar"), jar());
    // The add option keeps the permissions the copy has and sets the three execute bits on top:
    // 0644 becomes 0755. Without it the mode would be replaced by 0111, nobody could read the jar
    // by its permissions, and tests of other things would meet the refusal of private files.
    fs::permissions(jar(), fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
  }

  // Rows that run before a fixture exists write this path as {temp}/probe.jar, so the file name is
  // fixed in both places.
  [[nodiscard]] fs::path jar() const { return temp.path() / "probe.jar"; }

  // Without a --package-dir the tests look for the packages here as well, next to the bundle. Code
  // that wants the package therefore picks it by its ending, since entries(out()) also lists the
  // .app.
  [[nodiscard]] fs::path out() const { return temp.path() / "out"; }
  // The name is built from the size: icon(48, 32) is icon48x32.png in the temporary folder.
  [[nodiscard]] fs::path icon(int width, int height) const {
    return temp.path() / ("icon" + std::to_string(width) + "x" + std::to_string(height) + ".png");
  }

  // The arguments that make the probe's bundle in the output folder.
  [[nodiscard]] std::vector<std::string> probe() const {
    // The jar comes last here, yet make() appends its arguments after it, so the tool has to take
    // options that follow the jar. The --quiet matters to tests that read standard output: the one
    // about the name taken from the identifier leaves this list aside for that reason.
    return {"--quiet", "--main-class", "probe.Probe", "-o", (out() / "Probe.app").string(), jar().string()};
  }

  // The probe as a package of com.example.Probe; {out} and {temp} stand for
  // the folders, in the arguments and the environment's values.
  RunResult make(const std::vector<std::string>& arguments, const Environment& env = {}) {
    // The probe's arguments hold real paths already; what the caller adds may hold placeholders
    // and is substituted one argument at a time, so a path with a blank stays a single argument.
    std::vector<std::string> all = probe();
    for (const auto& argument : arguments) all.push_back(substituted(argument));
    Environment changed;
    // An entry without a value is passed on as it is, not skipped: it has to reach runTool to
    // displace the default set there. An entry with a value gets its placeholders replaced, so
    // {temp}/tmp becomes a path in this test's folder.
    for (const auto& [name, value] : env) changed[name] = value ? std::optional(substituted(*value)) : value;
    return runTool(all, changed);
  }

  // The tool with nothing but these arguments.
  RunResult makeWith(const std::vector<std::string>& arguments) {
    // Nothing is put in front, so the caller must name the main jar, the identifier and the output
    // itself. That is what a test needs whose application is not the probe.
    std::vector<std::string> all;
    for (const auto& argument : arguments) all.push_back(substituted(argument));
    return runTool(all, {});
  }

  // The common end of make, makeWith and refusals(). It replaces no placeholders: arguments and
  // values must have been substituted before they get here.
  RunResult runTool(const std::vector<std::string>& arguments, const Environment& env) {
    RunOptions options;
    options.arguments = arguments;
    // HOME points into the test's folder, which keeps the user's own home out of the run. The two
    // Debian variables give the package its maintainer, so that tests about something else need no
    // --maintainer.
    options.env = {
        {"HOME", (temp.path() / "home").string()}, {"DEBFULLNAME", "Jane Doe"}, {"DEBEMAIL", "jane@example.com"}};
    // The caller's variables come after the defaults and overwrite them by name. The order is what
    // lets the row NoMaintainer work: its two entries without a value replace the name and address
    // set above, and the tool then finds no maintainer.
    for (const auto& [name, value] : env) options.env[name] = value;
    options.timeoutSeconds = 120;
    return run(kTool, options);
  }

  // {out} and {temp} stand for the folders, {real} for the test's folder with
  // its links followed.
  [[nodiscard]] std::vector<std::pair<std::string, std::string>> names() const {
    // {real} differs from {temp} when the temporary folder is itself reached through a link. The
    // tool's message names the resolved target of a link, so a row that expects such a target has
    // to write {real}. fs::canonical throws for a path that does not exist, so the folder must
    // still be there when this is called.
    return {
        {"{out}", out().string()}, {"{temp}", temp.path().string()}, {"{real}", fs::canonical(temp.path()).string()}};
  }
  [[nodiscard]] std::string substituted(std::string text) const {
    // The qualified name is needed: inside the class a plain substituted would find this member,
    // which hides the function of the namespace and takes one argument.
    return test_support::substituted(std::move(text), names());
  }

  // A table's rows refused before anything is written: no bundle, no
  // package, no work folder.
  Refusals refusals(std::vector<std::string> leading) {
    // The function holds a pointer to this fixture, so the Refusals must not be used after the
    // test has ended. It calls runTool directly, which knows no placeholders; the names travel
    // along in the same object for the {temp}, {out} and {real} of the rows.
    return {.make = [this](const auto& arguments, const auto& env) { return runTool(arguments, env); },
            .names = names(),
            .leading = std::move(leading),
            .prepared = temp.path(),
            .unchanged = {out()}};
  }

  // For the programs that inspect a finished package, such as dpkg-deb and rpm. They run with the
  // default options, without the home and maintainer variables the tool gets, and the status is
  // left to the caller.
  static RunResult tool(const fs::path& program, const std::vector<std::string>& arguments) {
    RunOptions options;
    options.arguments = arguments;
    return run(program, options);
  }

  TemporaryFolder temp;
};

// PackageInput is already a testing::Test, so the parameter comes in through WithParamInterface;
// testing::TestWithParam would bring in a second Test base.
class Refused : public PackageInput, public testing::WithParamInterface<RefusedCase> {};

// The rows give the part of each message that matters: some name what this
// machine has, such as the version of its bash.
TEST_P(Refused, BeforeAnythingIsWritten) {
  // The leading arguments already make a valid bundle of the probe, with its main class, output
  // and jar. A row therefore adds just the options under test, and what is refused is due to them.
  Refusals refused = refusals(probe());
  refused.messagePart = true;
  expectRefused(GetParam(), refused);
}

// The identifier's last part, in lower case, becomes the package name, here probe. Names such as
// probe_1.0-1 and /opt/probe in the later tests follow from this value.
const std::vector<std::string> kDeb{"--identifier", "com.example.Probe", "--package", "deb"};

// Puts the common options in front of the row's own: deb({"--app-version", "v2"}) gives
// --identifier com.example.Probe --package deb --app-version v2. A further --package rpm among the
// row's options asks for both formats in one run.
std::vector<std::string> deb(std::vector<std::string> more) {
  more.insert(more.begin(), kDeb.begin(), kDeb.end());
  return more;
}

// Used where the refusal concerns rpm's reading of the text, such as a description line that
// starts with '%' or '#'. The identifier is repeated here and in appImage, so a change to kDeb
// alone would make the helpers differ.
std::vector<std::string> rpm(std::vector<std::string> more) {
  more.insert(more.begin(), {"--identifier", "com.example.Probe", "--package", "rpm"});
  return more;
}

// These rows give neither --jlink nor --runtime-copy, which an AppImage also needs. Their messages
// are about the update information all the same, so the tool has to report a bad value there even
// though the runtime is missing too.
std::vector<std::string> appImage(std::vector<std::string> more) {
  more.insert(more.begin(), {"--identifier", "com.example.Probe", "--package", "appimage"});
  return more;
}

// Each row gives a name, the arguments, the exit status and a part of the message. Lengths are
// chosen around the limits: a release of 65 characters exceeds 64 by one. A name of 130 with a
// version and release of 64 each already makes 130+1+64+1+64 = 260 bytes, over the 255 of a file
// name, though version and release are each within their limit. The long update information has
// 26+1000 = 1026 bytes against 1023. Some rows rely on the machine having bash, ls, ldconfig and
// java.
INSTANTIATE_TEST_SUITE_P(
    Values, Refused,
    testing::Values(
        RefusedCase{"VersionWithADash", deb({"--app-version", "1.0-beta"}), 1,
                    "the version 1.0-beta is not one dpkg and rpm take"},
        RefusedCase{"VersionStartingWithALetter", deb({"--app-version", "v2"}), 1,
                    "the version v2 is not one dpkg and rpm take: it must start with a digit"},
        RefusedCase{"VersionWithAnEpoch", deb({"--app-version", "1:2.0"}), 1, "the version 1:2.0 is not one"},
        RefusedCase{"ReleaseWithADash", deb({"--package-release", "1-2"}), 1, "--package-release 1-2 is not one"},
        RefusedCase{"NameInCapitals", deb({"--package-name", "Probe"}), 1,
                    "the package name Probe is not one dpkg and rpm take"},
        RefusedCase{"NameWithAnUnderscore", deb({"--package-name", "my_probe"}), 1,
                    "the package name my_probe is not one"},
        RefusedCase{"NameOfOneLetter", deb({"--package-name", "p"}), 1, "the package name p is not one"},
        RefusedCase{"IdentifierGivingNoName",
                    {"--identifier", "com.example.P", "--package", "deb"},
                    1,
                    "the identifier com.example.P gives no package name dpkg and rpm take; give --package-name"},
        RefusedCase{"IconOfASizeTheThemeLacks", deb({"--icon", "{temp}/icon50x50.png"}), 1,
                    "is 50x50 pixels, a size the icon theme has no folder for"},
        RefusedCase{"IconNotSquare", deb({"--icon", "{temp}/icon48x48.png", "--icon", "{temp}/icon48x32.png"}), 1,
                    "is 48x32 pixels"},
        RefusedCase{"TwoIconsOfOneSize", deb({"--icon", "{temp}/icon48x48.png", "--icon", "{temp}/icon48x48.png"}), 1,
                    "two icons go to /usr/share/icons/hicolor/48x48/apps/com.example.Probe.png"},
        RefusedCase{.name = "NoMaintainer",
                    .arguments = deb({}),
                    .status = 1,
                    .message = "a package needs a --maintainer 'NAME <ADDRESS>'",
                    .env = {{"DEBFULLNAME", std::nullopt}, {"DEBEMAIL", std::nullopt}}},
        RefusedCase{"MaintainerWithoutAddress", deb({"--maintainer", "Jane"}), 1,
                    "--maintainer takes a name and an e-mail address"},
        RefusedCase{"LicenseOfTwoLines", deb({"--license", "MIT\nRequires: evil"}), 1, "--license must be one line"},
        RefusedCase{"DescriptionWithAControlCharacter", deb({"--description", "Probe\x1b[31m"}), 1,
                    "each line of --description must be one line of UTF-8 text"},
        // rpm reads a line starting with '%' as a section or a conditional
        // even when the recipe writes it as "%%", and drops one starting
        // with '#'; Debian reserves a leading '.'.
        RefusedCase{"DescriptionStartingASection",
                    rpm({"--description", "Probe\n%build\ntouch {temp}/ran\n%post\necho ran"}), 1,
                    "each line of --description must not start with '%'"},
        RefusedCase{"CommentStartingAConditionalAfterBlanks", rpm({"--comment", "Probe\n   %if 0\nhidden\n%endif"}), 1,
                    "each line of --comment must not start with '%'"},
        RefusedCase{"DescriptionLineRpmTakesForAComment", rpm({"--description", "Probe\n# not a comment"}), 1,
                    "each line of --description must not start with '#'"},
        RefusedCase{"DescriptionLineDebianReserves", deb({"--description", "Probe\n.\nmore"}), 1,
                    "each line of --description must not start with '.'"},
        RefusedCase{"VersionLongerThanAFileName", rpm({"--app-version", std::string(260, '1')}), 1,
                    "the version given with --app-version is longer than 64 characters"},
        RefusedCase{"ReleaseTooLong", deb({"--package-release", std::string(65, '1')}), 1,
                    "--package-release is longer than 64 characters"},
        RefusedCase{"PackageFileNameTooLong",
                    deb({"--package-name", std::string(130, 'p'), "--app-version", std::string(64, '1'),
                         "--package-release", std::string(64, '1')}),
                    1, "is longer than 255 bytes: give a shorter --package-name"},
        RefusedCase{"CommandWithASlash", deb({"--command", "../probe"}), 1, "--command takes a command's name"},
        RefusedCase{
            .name = "RpmInAFolderWithABlankAndATemporaryFolderWithOne",
            .arguments = {"--identifier", "com.example.Probe", "--package", "rpm", "--package-dir", "{out}/with blank"},
            .status = 1,
            .message = "choose a --package-dir or TMPDIR without them",
            .env = {{"TMPDIR", "{temp}/tmp with blank"}}},
        RefusedCase{"UnknownFormat",
                    {"--identifier", "com.example.Probe", "--package", "zip"},
                    2,
                    "--package takes deb, rpm or appimage"},
        RefusedCase{"WithoutIdentifier", {"--package", "deb"}, 2, "--package needs an --identifier"},
        RefusedCase{"AppImageOfABundleWithoutItsRuntime",
                    {"--identifier", "com.example.Probe", "--package", "appimage"},
                    2,
                    "--package appimage needs a bundle with its own runtime, as an AppImage carries its Java: give "
                    "--jlink (or --runtime-copy)"},
        RefusedCase{"UpdateInformationWithoutAppImage",
                    deb({"--update-information", "zsync|https://example.com/probe.zsync"}), 2,
                    "--update-information needs --package appimage"},
        RefusedCase{"UpdateInformationOfAnUnknownForm",
                    appImage({"--update-information", "bintray-zsync|probe|probe|probe|probe.zsync"}), 2,
                    "--update-information takes 'zsync|URL' (an http or https URL of the .zsync file) or "
                    "'gh-releases-zsync|USER|REPO|RELEASE|FILE', the forms the AppImage update tools read"},
        RefusedCase{"UpdateInformationZsyncWithoutAWebAddress",
                    appImage({"--update-information", "zsync|file:///etc/passwd"}), 2,
                    "the forms the AppImage update tools read"},
        RefusedCase{"UpdateInformationZsyncWithAMissingField", appImage({"--update-information", "zsync"}), 2,
                    "the forms the AppImage update tools read"},
        RefusedCase{"UpdateInformationGitHubWithAnEmptyField",
                    appImage({"--update-information", "gh-releases-zsync|user||latest|Probe-*.AppImage.zsync"}), 2,
                    "the forms the AppImage update tools read"},
        RefusedCase{"UpdateInformationGitHubWithAFieldTooMany",
                    appImage({"--update-information", "gh-releases-zsync|user|repo|latest|Probe.zsync|more"}), 2,
                    "the forms the AppImage update tools read"},
        RefusedCase{"UpdateInformationNotAscii",
                    appImage({"--update-information", "zsync|https://exämple.com/probe.zsync"}), 2,
                    "--update-information takes printable ASCII only"},
        RefusedCase{"UpdateInformationWithALineBreak",
                    appImage({"--update-information", "zsync|https://example.com/a\nb.zsync"}), 2,
                    "--update-information takes printable ASCII only"},
        RefusedCase{"UpdateInformationLongerThanItsSection",
                    appImage({"--update-information", "zsync|https://example.com/" + std::string(1000, 'a')}), 2,
                    "--update-information takes at most 1023 bytes, the room the AppImage runtime has for it"},
        RefusedCase{"MetadataWithoutPackage", {"--command", "probe"}, 2, "need --package"},
        RefusedCase{"NameFromTheIdentifierOfAnInstalledPackage",
                    {"--identifier", "com.acme.Bash", "--package", "deb"},
                    1,
                    "the package name bash, from the identifier com.acme.Bash, is that of a package installed here "
                    "(version "},
        RefusedCase{"NameGivenOfAnInstalledPackage", deb({"--package-name", "bash"}), 1,
                    "--package-name bash is that of another package installed here"},
        RefusedCase{"CommandInUsrBin", deb({"--command", "ls"}), 1,
                    "--command ls is a command the system has (/usr/bin/ls exists); choose another, or "
                    "--replace-command to replace it"},
        RefusedCase{"CommandInSbin", deb({"--command", "ldconfig"}), 1, "--command ldconfig is a command the system"},
        RefusedCase{"CommandOfAnAlternative", deb({"--command", "java"}), 1, "--command java is a command the system"},
        RefusedCase{"FileTheSystemHas",
                    {"--identifier", "freedesktop.org", "--package", "deb", "--package-name", "probe",
                     "--document-type", "Circuit:circ"},
                    1,
                    "the package would install /usr/share/mime/packages/freedesktop.org.xml, which the system has "
                    "already"},
        RefusedCase{"FolderType", deb({"--document-type", "Folder::inode/directory"}), 1,
                    "inode/directory is the type of folders"},
        RefusedCase{"ReplaceCommandWithoutCommand", deb({"--replace-command"}), 2,
                    "--replace-command needs --command"}),
    [](const testing::TestParamInfo<RefusedCase>& row) { return std::string(row.param.name); });

// Kept apart from Refused because the rows bring their own application and output, and because
// messagePart is not switched on: the rows spell out the whole sentence, including its singular
// and plural forms.
class PrivateFile : public PackageInput, public testing::WithParamInterface<RefusedCase> {};

// A package installs every file readable by all: a file that others may not
// read now, as given or behind a link, stops the tool while it plans, before
// the bundle is made or dpkg-deb or rpmbuild runs, naming the file.
TEST_P(PrivateFile, IsRefusedBeforeAnythingIsMade) {
  // The format is found by looking for the bare word rpm among the arguments, where packaged()
  // puts it. Rows for a .deb still run on a machine without rpmbuild.
  const auto& arguments = GetParam().arguments;
  if (std::find(arguments.begin(), arguments.end(), "rpm") != arguments.end() && !fs::exists("/usr/bin/rpmbuild")) {
    GTEST_SKIP() << "rpmbuild is not installed (Debian: rpm)";
  }
  // The probe's arguments are left out here: the rows already carry an -o and name their own jar
  // or input folder, and probe() would give those a second time.
  expectRefused(GetParam(), refusals({"--quiet", "--identifier", "com.example.Probe"}));
}

// The arguments that make a package of that format of the probe's bundle,
// then more.
std::vector<std::string> packaged(const char* format, const std::vector<std::string>& more) {
  // The row's arguments go last, so a jar at their end stays the last argument. The placeholders
  // stay in the text, as the table is built without a fixture and its folder: packaged("deb",
  // kApplication) ends in -o {out}/Probe.app --input {temp}/app --main-jar probe.jar.
  std::vector<std::string> arguments{"--package", format, "-o", "{out}/Probe.app"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// An application's folder holding the probe's jar and these files of that
// mode.
std::function<void(const fs::path&)> application(std::vector<std::string> files, fs::perms mode) {
  // The folder is not known while the table is built, so this returns a function to be called
  // later with it. The list is moved into the function, which thus owns it after the parameter is
  // gone.
  return [files = std::move(files), mode](const fs::path& temp) {
    fs::create_directories(temp / "app");
    // The jar is not given the special mode. The message may then name the listed files alone, and
    // --main-jar finds the jar it asks for.
    fs::copy_file(javaFixture("probe.jar"), temp / "app/probe.jar");
    for (const auto& file : files) {
      writeBytes(temp / "app" / file, "password=swordfish\n");
      // The mode is set after writing and replaces the one the file was created with, so the
      // result does not depend on the umask of whoever runs the tests.
      fs::permissions(temp / "app" / file, mode);
    }
  };
}

const std::vector<std::string> kApplication{"--input", "{temp}/app", "--main-jar", "probe.jar"};
// Mode 0600. A row that adds group_read gets 0640, which is still refused: what counts is the read
// permission of others, not that of the group.
constexpr auto kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

// The last function is the one that prepares the files of the row. The messages vary with the
// number of files: one file is followed by "is" and "it", two are joined by "and" and followed by
// "are" and "them", and of seven files the first five are named and the other 7-5 = 2 counted as
// "2 more files".
INSTANTIATE_TEST_SUITE_P(
    Values, PrivateFile,
    testing::Values(
        RefusedCase{"InTheApplicationsFolder", packaged("deb", kApplication), 1,
                    "{temp}/app/conf/secret.properties is not readable by others, and a package installs it "
                    "readable by all: chmod o+r it if it may be published, else leave it out of the bundle",
                    application({"conf/secret.properties"}, kOwnerOnly)},
        RefusedCase{"ReadableByTheGroupOnly", packaged("rpm", kApplication), 1,
                    "{temp}/app/notes.txt is not readable by others, and a package installs it readable by all: "
                    "chmod o+r it if it may be published, else leave it out of the bundle",
                    application({"notes.txt"}, kOwnerOnly | fs::perms::group_read)},
        RefusedCase{"BehindALinkOutOfTheFolder", packaged("rpm", kApplication), 1,
                    "{temp}/app/key (a link to {real}/private/key) is not readable by others, and a package "
                    "installs it readable by all: chmod o+r it if it may be published, else leave it out of the "
                    "bundle",
                    [](const fs::path& temp) {
                      // With an empty list this makes just the folder and its jar, and the mode
                      // goes unused. The private file is then added outside the folder, so that it
                      // can be reached through the link alone.
                      application({}, kOwnerOnly)(temp);
                      writeBytes(temp / "private/key", "secret\n");
                      // The permission is taken from the link's target, as a link's own mode says
                      // nothing about who may read the file. The target has to be restricted for
                      // the row to hold, and the message names both the link and the target.
                      fs::permissions(temp / "private/key", kOwnerOnly);
                      fs::create_symlink(temp / "private/key", temp / "app/key");
                    }},
        RefusedCase{"TheShadowPasswordsBehindALink", packaged("deb", kApplication), 1,
                    "{temp}/app/shadow (a link to /etc/shadow) is not readable by others, and a package installs "
                    "it readable by all: chmod o+r it if it may be published, else leave it out of the bundle",
                    [](const fs::path& temp) {
                      struct stat status {};
                      // The status is read only after stat has succeeded. Where the file is
                      // missing or others may read it, there is nothing to refuse, so the row is
                      // skipped.
                      if (::stat("/etc/shadow", &status) != 0 || (status.st_mode & S_IROTH) != 0) {
                        GTEST_SKIP() << "this system has no /etc/shadow hidden from others";
                      }
                      application({}, kOwnerOnly)(temp);
                      // The test makes a link and never opens the file. The refusal must come from
                      // the mode and not from a failed read, since root, who may be running the
                      // tests, can read the file.
                      fs::create_symlink("/etc/shadow", temp / "app/shadow");
                    }},
        RefusedCase{
            "JarAndIcon",
            packaged("rpm", {"--main-class", "probe.Probe", "--icon", "{temp}/icon48x48.png", "{temp}/probe.jar"}), 1,
            "{temp}/probe.jar and {temp}/icon48x48.png are not readable by others, and a package installs "
            "them readable by all: chmod o+r them if they may be published, else leave them out of the "
            "bundle",
            [](const fs::path& temp) {
              // Both files come from the fixture's constructor, and the mode set here also takes
              // the jar's execute bits away again. The message lists the jar before the icon
              // although the icon comes first among the arguments.
              fs::permissions(temp / "probe.jar", kOwnerOnly);
              fs::permissions(temp / "icon48x48.png", kOwnerOnly);
            }},
        RefusedCase{
            "InTheRuntimeCopied",
            packaged("deb", {"--main-class", "probe.Probe", "--runtime-copy", "{temp}/jdk", "{temp}/probe.jar"}), 1,
            "{temp}/jdk/conf/management/jmxremote.password is not readable by others, and a package "
            "installs it readable by all: chmod o+r it if it may be published, else leave it out of the "
            "bundle",
            [](const fs::path& temp) {
              // The folder holds two files and no working Java: an empty library and the password
              // file. That is enough because the tool has to refuse while it plans, before it
              // would need the runtime. No other step creates the folders, so writeBytes has to
              // make them.
              writeBytes(temp / "jdk/lib/libjli.so", "");
              writeBytes(temp / "jdk/conf/management/jmxremote.password", "monitorRole secret\n");
              // The library keeps its ordinary mode, so the message names a single file.
              fs::permissions(temp / "jdk/conf/management/jmxremote.password", kOwnerOnly);
            }},
        RefusedCase{"ManyNamedFirstFew", packaged("deb", kApplication), 1,
                    "{temp}/app/a, {temp}/app/b, {temp}/app/c, {temp}/app/d, {temp}/app/e and 2 more files are "
                    "not readable by others, and a package installs them readable by all: chmod o+r them if they "
                    "may be published, else leave them out of the bundle",
                    application({"a", "b", "c", "d", "e", "f", "g"}, kOwnerOnly)}),
    [](const testing::TestParamInfo<RefusedCase>& row) { return std::string(row.param.name); });

// Unless told otherwise, the package takes its name from the identifier, its
// maintainer from Debian's variables, and an installed Java of the version
// the bundle asks for, without a desktop for a console application; lintian
// finds no fault in what the defaults make.
TEST_F(PackageInput, DefaultsComeFromTheBundle) {
  // No maintainer, package name or version is given, so the values checked below are defaults or
  // come from the identifier and the environment. The command is asked for to get the link in
  // /usr/bin and its manual page.
  const auto made = make(deb({"--jvm-version", "17+", "--command", "probe"}));
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string architecture = tool("/usr/bin/dpkg", {"--print-architecture"}).out;
  // dpkg ends its answer with a line break, which must not get into the file name. For amd64 the
  // result is probe_1.0-1_amd64.deb: the name, the default version 1.0, the default release 1 and
  // the architecture.
  const fs::path package = out() / ("probe_1.0-1_" + architecture.substr(0, architecture.find('\n')) + ".deb");
  ASSERT_TRUE(fs::is_regular_file(package)) << testing::PrintToString(entries(out()));
  const std::map<std::string, std::string> expected{
      {"Package", "probe"},
      {"Version", "1.0-1"},
      {"Maintainer", "Jane Doe <jane@example.com>"},
      {"Section", "misc"},
  };
  for (const auto& [field, value] : expected) {
    // Asked for a single field, dpkg-deb prints the value without the field's name, so the output
    // is compared with the value and a line break. Asking for several at once would put the names
    // in front.
    const auto read = tool("/usr/bin/dpkg-deb", {"--field", package.string(), field});
    EXPECT_EQ(read.out, value + "\n") << field;
  }
  const auto depends = tool("/usr/bin/dpkg-deb", {"--field", package.string(), "Depends"}).out;
  // The version 17+ becomes a choice: the OpenJDK 17 package or another that provides
  // java17-runtime-headless. The headless variants are expected because the probe is a console
  // application.
  EXPECT_NE(depends.find("openjdk-17-jre-headless | java17-runtime-headless"), std::string::npos) << depends;
  EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
  const auto listing = tool("/usr/bin/dpkg-deb", {"--contents", package.string()}).out;
  // The listing shows a link as its path, an arrow and its target, so the entry for /usr/bin/probe
  // checks where the command leads as well as that it is there.
  for (const char* path :
       {"./opt/probe/Probe.app/Contents/MacOS/launcher", "./usr/share/applications/com.example.Probe.desktop",
        "./usr/bin/probe -> /opt/probe/Probe.app/Contents/MacOS/launcher", "./usr/share/man/man1/probe.1.gz",
        "./usr/share/doc/probe/copyright"}) {
    EXPECT_NE(listing.find(path), std::string::npos) << path << "\n" << listing;
  }
  // This comes after the other checks on purpose: they have run by then on a machine without
  // lintian, and a failure among them still counts as a failure rather than a skip.
  if (!fs::exists("/usr/bin/lintian")) GTEST_SKIP() << "lintian is missing (scripts/setup.sh --tests installs it)";
  EXPECT_EQ(lintianFaults(package), "");
}

// One way of treating files outside the bundle. The flag brought drives opposite expectations:
// when it is true the jars must be in the package and their owners absent from Depends, and when
// it is false the other way round.
struct OutsideCase {
  const char* name;
  std::vector<std::string> options;
  bool brought;                     // Debian's jars in the bundle, else among the dependencies
  std::vector<std::string> errors;  // lines of the tool's standard error
};

// GoogleTest finds this by the argument's type and prints the row's name in its messages; without
// it the row would be shown as raw bytes.
void PrintTo(const OutsideCase& c, std::ostream* os) { *os << c.name; }

class OutsideFiles : public PackageInput, public testing::WithParamInterface<OutsideCase> {};

// Logisim's manifest names three of Debian's jars by absolute path, and the
// agent's jar is no package's: a package brings them in by default, or
// depends on the packages that own them.
TEST_P(OutsideFiles, ComeInOrAreDependedOn) {
  // The two files answer for the installation as a whole: the application itself and one of the
  // libraries it refers to. They belong to different packages, so either could be missing.
  if (!fs::exists("/usr/share/logisim/logisim.jar") || !fs::exists("/usr/share/java/jhall.jar")) {
    GTEST_SKIP() << "Logisim is not installed: apt-get install --no-install-recommends logisim";
  }
  // A copy of the probe's jar serves as the agent, as the application is never started here. What
  // matters is that the file lies outside the bundle and belongs to no package.
  fs::copy_file(jar(), temp.path() / "agent.jar");
  std::vector<std::string> arguments{"--quiet",
                                     "--main-jar",
                                     "/usr/share/logisim/logisim.jar",
                                     "--identifier",
                                     "org.example.LogisimBundle",
                                     "--package",
                                     "deb",
                                     "--jvm-option",
                                     "-javaagent:{temp}/agent.jar=verbose",
                                     "-o",
                                     "{out}/Logisim.app"};
  // The row's options follow the common ones and may hold placeholders too, as makeWith replaces
  // them in the whole list. In the agent's option the placeholder stands in the middle of the
  // argument.
  arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
  const auto made = makeWith(arguments);
  ASSERT_EQ(made.status, 0) << made.err;
  // The added line break makes the expected text reach to the end of its line, so a message that
  // goes on to name a further file does not match. A row without lines checks nothing here.
  for (const auto& line : GetParam().errors) {
    EXPECT_NE(made.err.find(substituted(line) + "\n"), std::string::npos) << line << " in:\n" << made.err;
  }
  const auto debs = entries(out());
  const auto deb =
      std::find_if(debs.begin(), debs.end(), [](const std::string& name) { return name.ends_with(".deb"); });
  // Must come before the uses of deb below, which would otherwise read past the end of the list
  // when no package was made.
  ASSERT_NE(deb, debs.end()) << testing::PrintToString(debs);
  const auto depends = tool("/usr/bin/dpkg-deb", {"--field", (out() / *deb).string(), "Depends"}).out;
  const auto listing = tool("/usr/bin/dpkg-deb", {"--contents", (out() / *deb).string()}).out;
  const auto options = infoText(out() / "Logisim.app");
  // The comparison is between two truth values, so one loop serves both rows: with brought set,
  // finding javahelp2 in Depends is a failure; without it, not finding it is.
  for (const char* owner : {"javahelp2", "libcolorpicker-java", "libfontchooser-java"}) {
    EXPECT_EQ(depends.find(owner) != std::string::npos, !GetParam().brought) << owner << " in " << depends;
  }
  for (const char* file : {"jhall.jar", "ColorPicker.jar", "FontChooser.jar", "agent.jar"}) {
    EXPECT_EQ(listing.find(std::string("/Logisim.app/Contents/Java/") + file) != std::string::npos, GetParam().brought)
        << file;
  }
  // A jar that was brought in must also be used from there: the option has to point below
  // $APP_ROOT and keep its =verbose. When the jar stays outside, this text must be missing.
  EXPECT_EQ(options.find("$APP_ROOT/Contents/Java/agent.jar=verbose") != std::string::npos, GetParam().brought);
}

// With --keep-outside the three jars of Debian turn into dependencies and need no warning. The
// agent gets two: one because the bundle needs a file outside it, and one because no package owns
// that file and so none can be depended on.
INSTANTIATE_TEST_SUITE_P(
    Table, OutsideFiles,
    testing::Values(OutsideCase{"BroughtByDefault", {}, true, {}},
                    OutsideCase{"KeptAndDependedOn",
                                {"--keep-outside"},
                                false,
                                {"make-bundle: warning: the bundle needs files outside it, which its JVM options "
                                 "name: {temp}/agent.jar",
                                 "make-bundle: warning: the package does not depend on what provides "
                                 "{temp}/agent.jar, which the bundle needs: no package of dpkg's owns it"}}),
    [](const auto& p) { return p.param.name; });

// A name the identifier gives is said, and refused when it is a package's
// the system has.
TEST_F(PackageInput, TheNameFromTheIdentifierIsSaid) {
  // The arguments are written out because probe() includes --quiet, and the line on standard
  // output is what this test is about.
  RunOptions options;
  options.arguments = {"--main-class", "probe.Probe", "--identifier", "com.acme.Bash",
                       "--package",    "deb",         "-o",           (out() / "Bash.app").string(),
                       jar().string()};
  // A maintainer is given so that the missing one can't be the cause of the failure; the name bash
  // is left as the reason for status 1.
  options.env = {
      {"HOME", (temp.path() / "home").string()}, {"DEBFULLNAME", "Jane Doe"}, {"DEBEMAIL", "jane@example.com"}};
  const auto made = run(kTool, options);
  EXPECT_EQ(made.status, 1);
  // The whole of standard output is compared: the note about the name must appear even though the
  // run then fails, and nothing else may be printed there.
  EXPECT_EQ(made.out,
            "make-bundle: the package is named bash after the identifier com.acme.Bash (--package-name names it "
            "otherwise)\n");
  EXPECT_EQ(entries(out()), std::vector<std::string>{});
}

// A command the system has, when the user insists: the package holds it.
TEST_F(PackageInput, ReplaceCommandTakesACommandTheSystemHas) {
  // The same command is refused in the row CommandInUsrBin; the added option is the whole
  // difference. The package is only listed and never installed, so the machine's own ls is not
  // touched.
  const auto made = make(deb({"--command", "ls", "--replace-command"}));
  ASSERT_EQ(made.status, 0) << made.err;
  std::vector<std::string> debs;
  for (const auto& name : entries(out())) {
    if (name.ends_with(".deb")) debs.push_back(name);
  }
  // Stops the test unless there is exactly one package, as the next line reads the first element.
  ASSERT_EQ(debs.size(), 1U) << testing::PrintToString(entries(out()));
  const auto listing = tool("/usr/bin/dpkg-deb", {"--contents", (out() / debs[0]).string()}).out;
  EXPECT_NE(listing.find("./usr/bin/ls -> /opt/probe/Probe.app/Contents/MacOS/launcher"), std::string::npos) << listing;
}

// Text from the command line reaches the packages as text: a description
// keeps its lines and blank lines, and rpm expands no macro of a licence or a
// summary (%(…) would run a command while the package is built). A backslash
// before a '%' or at a line's end joins no lines, and '#' within a line starts
// no comment.
TEST_F(PackageInput, TextStaysText) {
  if (!fs::exists("/usr/bin/rpmbuild")) GTEST_SKIP() << "rpmbuild is not installed (Debian: rpm)";
  // The commands hidden in the text would create this file if rpm ran them, so its absence
  // afterwards shows that they stayed text.
  const std::string ran = (temp.path() / "ran-from-description").string();
  // Each line is a different trap: a blank line, a macro and a command, a backslash before either,
  // a backslash at the line's end, an expression, and section words within a line. None starts
  // with '%', '#' or '.', because the tool refuses such lines and the build would never be
  // reached.
  const std::vector<std::string> details{"",
                                         "Second paragraph: %{_topdir} %(touch " + ran + ")",
                                         "C:\\dir\\%(touch " + ran + ") and \\%{_topdir",
                                         "ends in a backslash \\",
                                         "\\%[1 + 1] \\\\%{?_topdir} a # not a comment",
                                         "x %%build %if"};
  // The first line becomes the summary and the rest the long text. As the first detail is empty,
  // the text begins with the summary, a line break and a blank line before "Second paragraph".
  std::string description = "Probe 100% of it \\%{";
  for (const auto& line : details) description += "\n" + line;
  // The licence names a file of its own, so that a failure tells which of the two texts was
  // expanded. The opening "%{" at the end is never closed, which would upset the recipe if it were
  // read as a macro.
  const std::string license = "GPL %(touch " + (temp.path() / "ran-from-license").string() + ") \\%{";
  // deb() asks for one format and the further --package for the other, so both packages come from
  // the same run and the same text.
  const auto made = make(deb({"--package", "rpm", "--description", description, "--license", license}));
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_FALSE(fs::exists(temp.path() / "ran-from-description"));
  EXPECT_FALSE(fs::exists(temp.path() / "ran-from-license"));

  std::vector<std::string> debs;
  std::vector<std::string> rpms;
  for (const auto& name : entries(out())) {
    if (name.ends_with(".deb")) debs.push_back(name);
    if (name.ends_with(".rpm")) rpms.push_back(name);
  }
  ASSERT_EQ(debs.size(), 1U) << testing::PrintToString(entries(out()));
  ASSERT_EQ(rpms.size(), 1U) << testing::PrintToString(entries(out()));
  // In Debian's control format the first line is the summary, each further line starts with a
  // blank, and a blank line is written as " .". The empty first detail thus becomes " ." and the
  // others keep their text after one blank.
  std::string field = "Probe 100% of it \\%{\n";
  for (const auto& line : details) field += line.empty() ? " .\n" : " " + line + "\n";
  EXPECT_EQ(tool("/usr/bin/dpkg-deb", {"--field", (out() / debs[0]).string(), "Description"}).out, field);
  const std::string package = (out() / rpms[0]).string();
  // The '|' parts the two fields in one answer. Both must come back as they were given, with no
  // doubled '%' left over from the recipe.
  const auto query = tool("/usr/bin/rpm", {"-qp", "--queryformat", "%{SUMMARY}|%{LICENSE}", package});
  EXPECT_EQ(query.out, "Probe 100% of it \\%{|" + license) << query.err;
  // rpm keeps the summary apart, so the description starts with the details. Starting from the
  // first and putting a line break before each of the others gives no break at the end; as the
  // first is empty, the expected text begins with a line break.
  std::string lines = details.front();
  for (auto line = details.begin() + 1; line != details.end(); ++line) lines += "\n" + *line;
  EXPECT_EQ(tool("/usr/bin/rpm", {"-qp", "--queryformat", "%{DESCRIPTION}", package}).out, lines);
  // No install script may have come into being from the text; the package has none of its own.
  EXPECT_EQ(tool("/usr/bin/rpm", {"-qp", "--scripts", package}).out, "");
}

// A file of the application whose name dpkg or rpm refuses is named before
// anything is made, whatever else the folder holds.
TEST_F(PackageInput, FileNamesThePackageToolsRefuse) {
  struct Case {
    const char* name;
    const char* shown;  // in the message
  };
  // The message shows an awkward byte as \x and two hexadecimal digits: a line break becomes \x0a
  // and a tab \x09, while ordinary characters stay. The last name is refused for another reason
  // than control characters: its \xe9 bytes are not valid UTF-8.
  const std::array<Case, 5> cases{{
      {"a.so.\n%build\ncd; touch pwned #", "a.so.\\x0a%build\\x0acd; touch pwned #"},
      {"tab\there", "tab\\x09here"},
      {"escape\x1b[31m", "escape\\x1b[31m"},
      {"delete\x7f", "delete\\x7f"},
      {"latin1-\xe9t\xe9.jar", "latin1-\\xe9t\\xe9.jar"},
  }};
  for (const auto& c : cases) {
    const fs::path input = temp.path() / "input";
    // The folder is built anew for each name. A file left from the round before would also be
    // refused, and the message could then name the wrong one.
    fs::remove_all(input);
    fs::create_directories(input / "lib");
    fs::copy_file(jar(), input / "probe.jar");
    // The tool's own binary is used as the content, so the odd name belongs to a real program and
    // not to some text file.
    fs::copy_file(kTool, input / "lib" / c.name);
    RunOptions options;
    options.arguments = {"--quiet",
                         "--main-class",
                         "probe.Probe",
                         "-o",
                         (out() / "Probe.app").string(),
                         "--input",
                         input.string(),
                         "--identifier",
                         "com.example.Probe",
                         "--package",
                         "rpm"};
    options.env = {{"HOME", (temp.path() / "home").string()}, {"DEBFULLNAME", "Jane"}, {"DEBEMAIL", "j@example.com"}};
    const auto made = run(kTool, options);
    EXPECT_EQ(made.status, 1) << c.shown;
    // The path is put together as text because shown is the escaped form, not a file name that
    // exists. The folder before it appears unchanged in the message.
    EXPECT_NE(made.err.find("the file " + (input / "lib").string() + "/" + c.shown +
                            " cannot go into a package: dpkg and rpm take only file names of UTF-8 text"),
              std::string::npos)
        << made.err;
    // Checked in each round, as a bundle left by one name would also spoil the check for the next.
    EXPECT_EQ(entries(out()), std::vector<std::string>{}) << c.shown;
  }
}

// The names of the bundle's own libraries reach rpm's recipe only as a
// pattern of plain characters: a macro in one runs nothing, and the package
// owns the folders it makes, so that removing it leaves none behind.
TEST_F(PackageInput, LibraryNamesStayOutOfTheRecipe) {
  if (!fs::exists("/usr/bin/rpmbuild")) GTEST_SKIP() << "rpmbuild is not installed (Debian: rpm)";
  const fs::path input = temp.path() / "input";
  fs::create_directories(input);
  fs::copy_file(jar(), input / "probe.jar");
  // The commands name the file to touch by a variable: a name holds no '/'.
  const fs::path ran = temp.path() / "ran";
  // Both names are valid file names in plain ASCII, so they pass the check on names and reach the
  // recipe. The first hides a command in rpm's Lua macro, the second in a shell macro followed by
  // a blank and characters that have a meaning in patterns.
  for (const char* name : {"libx.so.%{lua:os.execute('touch $RAN')}", "liby.so.%(touch $RAN) (x)|[^$"}) {
    // A real binary under a library's name, so that it can be taken for one of the bundle's own
    // libraries; a text file would not have to be.
    fs::copy_file(kTool, input / name);
  }
  RunOptions options;
  options.arguments = {"--quiet",
                       "--main-class",
                       "probe.Probe",
                       "-o",
                       (out() / "Probe.app").string(),
                       "--input",
                       input.string(),
                       "--identifier",
                       "com.example.Probe",
                       "--package",
                       "rpm"};
  options.env = {{"HOME", (temp.path() / "home").string()},
                 {"DEBFULLNAME", "Jane"},
                 {"DEBEMAIL", "j@example.com"},
                 {"RAN", ran.string()}};
  // A run that succeeds is part of the test: such names are allowed in a package and must neither
  // be refused nor break the build.
  const auto made = run(kTool, options);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_FALSE(fs::exists(ran));
  std::string package;
  for (const auto& name : entries(out())) {
    if (name.ends_with(".rpm")) package = (out() / name).string();
  }
  ASSERT_FALSE(package.empty()) << testing::PrintToString(entries(out()));
  EXPECT_EQ(tool("/usr/bin/rpm", {"-qp", "--scripts", package}).out, "");
  // The square brackets make rpm repeat the format for each file of the package, giving lines such
  // as "/opt/probe drwxr-xr-x". A folder appears here only if the package owns it.
  const auto listing = tool("/usr/bin/rpm", {"-qp", "--queryformat", "[%{FILENAMES} %{FILEMODES:perms}\n]", package});
  // The line break in front lets a search for a whole line, from break to break, match the first
  // line as well. Without the breaks /opt/probe would also be found inside longer paths.
  const std::string folders = "\n" + listing.out;
  EXPECT_NE(folders.find("\n/usr/share/doc/probe drwxr-xr-x\n"), std::string::npos) << folders;
  EXPECT_NE(folders.find("\n/opt/probe drwxr-xr-x\n"), std::string::npos) << folders;
}

// rpmbuild runs its scripts by unquoted paths: a package folder below a
// home with a blank is reached through a link from the temporary folder,
// which goes with the run.
TEST_F(PackageInput, RpmIsMadeInAFolderWithABlank) {
  if (!fs::exists("/usr/bin/rpmbuild")) GTEST_SKIP() << "rpmbuild is not installed (Debian: rpm)";
  const fs::path folder = out() / "with blank";
  // The temporary folder must have no blank in its path, as the link is made there. The row in
  // which TMPDIR has a blank as well expects a refusal instead.
  fs::create_directories(temp.path() / "tmp");
  const auto made = make({"--identifier", "com.example.Probe", "--package", "rpm", "--package-dir", folder.string()},
                         {{"TMPDIR", "{temp}/tmp"}});
  ASSERT_EQ(made.status, 0) << made.err;
  const auto files = entries(folder);
  // Exactly one entry means that the build left none of its work files beside the package.
  ASSERT_EQ(files.size(), 1U) << testing::PrintToString(files);
  EXPECT_TRUE(files[0].ends_with(".rpm")) << files[0];
  const auto listing = tool("/usr/bin/rpm", {"-qlp", (folder / files[0]).string()});
  EXPECT_NE(listing.out.find("/opt/probe/Probe.app/Contents/Info.plist\n"), std::string::npos) << listing.out;
  // The temporary folder was empty before the run, so anything listed here, the link included, was
  // left behind by the tool.
  EXPECT_EQ(entries(temp.path() / "tmp"), std::vector<std::string>{});
}

}  // namespace
}  // namespace e2e
