/*
 * Checks how a bundle is derived from the path of its executable, and how its messages are looked
 * up by language. Most tests write a small Demo.app into a scratch folder, hand the launcher's
 * path to Bundle::forExecutable and compare paths, Info.plist entries and texts. The lookups
 * depend on the process's locale variables, so the fixture clears them before a test, and the
 * table of language cases sets LANG itself.
 */
#include "platform/bundle.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/exception.hpp"
#include "platform/paths.hpp"
#include "support/demo_bundle.hpp"
#include "support/saved_environment.hpp"

namespace {

using platform::Bundle;
using test_support::plist;

// A scratch folder for bundles, with the locale variables cleared for the
// test and restored afterwards.
class BundleTest : public ::testing::Test {
 protected:
  // Without this the LANG or LC_ALL of whoever runs the tests could choose the table, and the
  // cases that expect the development region would depend on the machine.
  void SetUp() override { saved_.unsetAll(); }

  // Demo.app with the given Info.plist entries; returns its executable path.
  std::string makeBundle(const std::string& entries) const { return test_support::writeDemoBundle(folder_, entries); }

  test_support::SavedEnvironment saved_{{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}};
  test_support::TemporaryFolder folder_{"bundle_test"};
};

TEST_F(BundleTest, ContentsMacOSExecutableGivesTheBundle) {
  const Bundle bundle =
      Bundle::forExecutable(makeBundle("<key>CFBundleIdentifier</key><string>com.example.demo</string>"
                                       "<key>CFBundleName</key><string>Demo</string>"));
  EXPECT_EQ(bundle.path(), folder_ / "Demo.app");
  EXPECT_EQ(bundle.pluginsPath(), folder_ / "Demo.app/Contents/PlugIns");
  EXPECT_EQ(bundle.identifier(), "com.example.demo");
  EXPECT_EQ(bundle.infoDictionary().string("CFBundleName"), "Demo");
}

// A value that is no string counts as no identifier: nothing is thrown, and the optional is empty.
TEST_F(BundleTest, IdentifierOfAnotherTypeIsNone) {
  for (const char* value : {"<integer>7</integer>", "<array><string>com.example.demo</string></array>", "<true/>"}) {
    const Bundle bundle = Bundle::forExecutable(makeBundle(std::string("<key>CFBundleIdentifier</key>") + value));
    EXPECT_FALSE(bundle.identifier()) << value;
  }
}

TEST_F(BundleTest, OtherShapesUseTheExecutablesFolder) {
  // Info.plist files that must not be read: the folder names differ in case
  // or order from Contents/MacOS.
  for (const char* folder :
       {"plain", "Demo.app/contents/MacOS", "Demo.app/Contents/macos", "Demo.app/MacOS/Contents"}) {
    // The /../ puts the file beside the last folder: for Demo.app/contents/MacOS it is
    // Demo.app/contents/Info.plist, where a lookup that ignored case would find it.
    folder_.write(std::string(folder) + "/../Info.plist", plist("<key>CFBundleIdentifier</key><string>x</string>"));
    const std::string executable = folder_ / (std::string(folder) + "/launcher");
    const Bundle bundle = Bundle::forExecutable(executable);
    EXPECT_EQ(bundle.path(), folder_ / folder);
    EXPECT_FALSE(bundle.identifier()) << folder;
    EXPECT_TRUE(bundle.infoDictionary().stringEntries().empty()) << folder;
  }
}

TEST_F(BundleTest, BundleWithoutInfoPlistIsAnError) {
  folder_.write("Broken.app/Contents/MacOS/launcher", "");
  try {
    (void)Bundle::forExecutable(folder_ / "Broken.app/Contents/MacOS/launcher");
    // Reached only if forExecutable returned. The launcher sits in the right folders, so a missing
    // Info.plist must not make it fall back to the plain folder shape.
    ADD_FAILURE() << "a bundle without Info.plist was accepted";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.name(), "InfoPlistError");
    EXPECT_EQ(e.reason(),
              "Cannot read " + (folder_ / "Broken.app/Contents/Info.plist") + ": No such file or directory");
  }
}

TEST_F(BundleTest, MainBundleOfThisTestIsItsFolder) {
  const Bundle bundle = Bundle::main();
  EXPECT_EQ(bundle.path(), std::filesystem::path(platform::executablePath()).parent_path().string());
  EXPECT_TRUE(bundle.infoDictionary().stringEntries().empty());
}

TEST_F(BundleTest, LocalizedStringComesFromThePreferredTable) {
  struct Case {
    const char* what;
    std::optional<std::string> lang;
    std::vector<std::string> tables;  // lproj folders holding Localizable.strings
    std::string region;
    std::string expected;
  };
  // With de_AT both de and de_AT exist and the regional one wins; with ja_JP there is neither a
  // Japanese table nor one for the region, so Base serves; with no table the key itself comes
  // back.
  const std::vector<Case> cases = {
      {"English table", std::nullopt, {"en"}, "en", "Java is missing (en)"},
      {"no German table", "de_DE.UTF-8", {"en"}, "en", "Java is missing (en)"},
      {"German table present", "de_DE.UTF-8", {"en", "de"}, "en", "Java is missing (de)"},
      {"regional table first", "de_AT", {"de", "de_AT"}, "en", "Java is missing (de_AT)"},
      {"development region", std::nullopt, {"English", "fr"}, "fr", "Java is missing (fr)"},
      {"Base as last resort", "ja_JP", {"Base"}, "English", "Java is missing (Base)"},
      {"no table at all", "de_DE", {}, "en", "JRELoadError"},
  };
  for (const auto& c : cases) {
    // Tables of the case before would otherwise remain: its English table could answer the Base
    // case, whose region is English.
    std::filesystem::remove_all(folder_ / "Demo.app");
    const std::string executable = makeBundle("<key>CFBundleDevelopmentRegion</key><string>" + c.region + "</string>");
    for (const auto& table : c.tables) {
      folder_.write("Demo.app/Contents/Resources/" + table + ".lproj/Localizable.strings",
                    "/* launcher messages */\n\"JRELoadError\" = \"Java is missing (" + table + ")\";\n");
    }
    if (c.lang) {
      ::setenv("LANG", c.lang->c_str(), 1);
    } else {
      ::unsetenv("LANG");
    }
    const Bundle bundle = Bundle::forExecutable(executable);
    EXPECT_EQ(bundle.localizedString("JRELoadError"), c.expected) << c.what;
    EXPECT_EQ(bundle.localizedString("MainClassNameRequired"), "MainClassNameRequired") << c.what;
  }
}

TEST_F(BundleTest, LocalizedStringToleratesOddBundles) {
  // A development region of the wrong type, an unreadable table in the
  // preferred language and a damaged one: the key stands in, nothing throws.
  const std::string executable = makeBundle("<key>CFBundleDevelopmentRegion</key><true/>");
  // Writing .keep below it makes Localizable.strings a folder, so the path exists but cannot be
  // read as a file; Base.lproj stands without a table.
  folder_.write("Demo.app/Contents/Resources/en.lproj/Localizable.strings/.keep", "");
  std::filesystem::create_directories(folder_ / "Demo.app/Contents/Resources/Base.lproj");
  EXPECT_EQ(Bundle::forExecutable(executable).localizedString("JRELoadError"), "JRELoadError");

  std::filesystem::remove_all(folder_ / "Demo.app/Contents/Resources/en.lproj");
  // The text ends inside the quoted value, so the table has no complete entry for the key.
  folder_.write("Demo.app/Contents/Resources/en.lproj/Localizable.strings", "\"JRELoadError\" = \"cut");
  EXPECT_EQ(Bundle::forExecutable(executable).localizedString("JRELoadError"), "JRELoadError");
}

TEST_F(BundleTest, TableIsReadOnFirstUseOnly) {
  const std::string executable = makeBundle("");
  const std::string table = "Demo.app/Contents/Resources/en.lproj/Localizable.strings";
  const Bundle bundle = Bundle::forExecutable(executable);
  // Written after the bundle was made and still found: making a bundle does not load the table.
  // The second write below goes unseen, because the bundle keeps what its first lookup read.
  folder_.write(table, "\"K\" = \"first\";");
  EXPECT_EQ(bundle.localizedString("K"), "first");
  folder_.write(table, "\"K\" = \"second\";");
  EXPECT_EQ(bundle.localizedString("K"), "first");
}

}  // namespace
