/*
 * Runs the tool on a probe jar and checks what a desktop gets from the result: the icon in the
 * bundle's resources, a desktop entry written to a given path, and an entry installed for the
 * user. Each test stops if its first build fails, then compares files and folder listings with
 * exact values. The icon and install tests take their cases from tables. The entry test goes
 * further and has GLib open a document through the entry, reading the probe's output to see what
 * reached the program.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "make_bundle_fixture.hpp"

namespace e2e {
namespace {

struct IconCase {
  // Becomes part of the test's name, so it must be unique in its table and hold only letters,
  // digits and underscores.
  const char* name;
  const char* file;
  std::string bytes;
  const char* stored;  // the icon's name in Contents/Resources
};

// googletest finds this by argument-dependent lookup, so it has to stay in the type's namespace;
// without it a failing case is printed as raw bytes.
void PrintTo(const IconCase& c, std::ostream* os) { *os << c.name; }

// MakeBundle already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class Icon : public MakeBundle, public testing::WithParamInterface<IconCase> {};

TEST_P(Icon, GoesIntoTheResourcesUnderTheExtensionOfItsFormat) {
  writeBytes(temp.path() / GetParam().file, GetParam().bytes);
  const auto made = make({"--main-class", "probe.Probe", "--icon", (temp.path() / GetParam().file).string(), "-o",
                          app().string(), javaFixture("probe.jar").string()});
  ASSERT_EQ(made.status, 0) << made.err;
  // The whole listing is compared, so a copy left under the source file's own name would fail as
  // well.
  EXPECT_EQ(entries(app() / "Contents/Resources"), (std::vector<std::string>{GetParam().stored, "en.lproj"}));
  EXPECT_EQ(readFile(app() / "Contents/Resources" / GetParam().stored), GetParam().bytes);
  EXPECT_EQ(infoEntries(app(), {"CFBundleIconFile"}),
            plistBytes({{"CFBundleIconFile", PlistValue::str(GetParam().stored)}}));
}

// The SVG row's extension says nothing of its format, so it passes only if the content decides. In
// the XPM, "2 1 1 1" means two pixels wide, one high, one color and one character a pixel, hence
// the single row "aa".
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
  const fs::path folder = out() / "Ünïcødé \"double\" 'single' $HOME `date` back\\slash";
  const fs::path bundle = folder / "Probe.app";
  const fs::path entry = folder / "probe.desktop";
  const fs::path document = temp.path() / "a document $1.txt";
  fs::create_directories(folder);
  writeBytes(temp.path() / "icon.png", kPng);
  writeBytes(document, "text\n");
  // A document type is given as name:extensions:MIME types:role, and parts may be empty or left
  // off. "Pictures::image/png" has neither extensions nor a role, so its dictionary below has no
  // extensions key and the role Viewer.
  const auto made =
      make({"--main-jar", javaFixture("probe.jar").string(), "--icon", (temp.path() / "icon.png").string(),
            "--document-type", "Probe text:txt,probe:text/plain,application/x-probe:Editor", "--document-type",
            "Pictures::image/png", "--desktop-entry", entry.string(), "--category", "Utility", "--comment",
            "Prints what it gets", "--no-terminal", "-o", bundle.string()});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(validationErrors(entry), "");

  auto keys = desktopEntryKeys(entry);
  EXPECT_EQ(keys["Icon"], (bundle / "Contents/Resources/Probe.png").string());
  EXPECT_EQ(keys["MimeType"], "text/plain;application/x-probe;image/png;");
  // The run names only a jar, so the class probe.Probe is found through it; the dot becomes a
  // hyphen, as in the window class AWT sets on X11.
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
  // One argument, equal to the path, shows that the space and the $1 in the document's name were
  // neither split nor expanded on the way.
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

TEST_P(Install, PutsTheEntryInTheUsersApplicationsFolder) {
  std::map<std::string, std::optional<std::string>> env{{"HOME", home().string()}, {"XDG_DATA_HOME", std::nullopt}};
  if (GetParam().dataHome) {
    std::string dataHome = *GetParam().dataHome;
    // The table is built before the test's folder exists, so the path is filled in here. The
    // marker is 6 characters long: "{temp}/data" becomes an absolute path, while "data" stays
    // relative.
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
  // The literal % of "100% sure" is doubled, while %F stays a field code and stands outside the
  // quotes, where the desktop entry specification wants it.
  EXPECT_EQ(desktopEntryKeys(entry)["Exec"],
            "\"" + out().string() + "/100%% sure/Probe.app/Contents/MacOS/launcher\" %F");

  std::vector<std::string> again = arguments;
  again.insert(again.begin(), "--force");
  const auto remade = make(again, env);
  EXPECT_EQ(remade.status, 0) << remade.err;
  EXPECT_EQ(entries(applications), std::vector<std::string>{"com.example.Probe.desktop"});
}

// The XDG base directory specification has relative paths ignored, so "data" must lead to the same
// folder as no value. Both rows rely on home() being the folder "home" in temp.
INSTANTIATE_TEST_SUITE_P(Table, Install,
                         testing::Values(InstallCase{"DataHome", "{temp}/data", "data/applications"},
                                         InstallCase{"NoDataHome", std::nullopt, "home/.local/share/applications"},
                                         InstallCase{"RelativeDataHomeIgnored", "data",
                                                     "home/.local/share/applications"}),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace e2e
