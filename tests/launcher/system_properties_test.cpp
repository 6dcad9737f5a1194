/*
 * Checks the -D properties that addSystemProperties appends to a launch state: standard folders,
 * user home, sandbox, dark mode and modifier keys. The fixture redirects the environment to a
 * scratch folder, the tests write settings files there, and the helpers generate the properties
 * anew on every call. Expectations come in two sets, since the GNUstep flavour takes its folders
 * and defaults from other places than the Linux back end. The modifier key tests add a virtual X
 * server, press keys on it and wait until the flags arrive.
 */
#include "system_properties.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "launch_state.hpp"
#include "platform/bundle.hpp"
#include "platform/modifier_flags.hpp"
#include "platform/system_info.hpp"
#include "platform/testing/overrides.hpp"
#include "support/demo_bundle.hpp"
#include "support/flavour.hpp"
#include "support/saved_environment.hpp"
#include "support/virtual_display.hpp"
#include "system_properties_detail.hpp"

namespace {

using Strings = std::vector<std::string>;
using test_support::plist;

// Decides at run time which expectations apply or whether a test is skipped; both sets are
// compiled in either flavour.
const bool kGnustep = test_support::isFlavour("gnustep");

// GNUstep keeps its folders and defaults below the home folder the tests give
// it (GNUSTEP_CONFIG_FILE), whatever HOME says later.
std::string gnustepHome() {
  // HOME can't be used here, because the fixture points it at the scratch folder.
  const char* home = std::getenv("TEST_OWN_HOME");
  return home != nullptr ? std::string(home) + "/GNUstep" : std::string();
}

std::string styleEntry(const std::string& value) {
  return "<key>AppleInterfaceStyle</key><string>" + value + "</string>";
}

// A scratch home and configuration folder with every variable that the
// properties read cleared, and no display.
class PropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the variables are set below, or it would clear them again.
    saved_.unsetAll();
    std::filesystem::create_directories(home_);
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }

  // The override lies outside the fixture object, so without this reset a forced sandbox state
  // would carry over into later tests.
  void TearDown() override { platform::testing::overrideInsideSandboxContainer(std::nullopt); }

  platform::Bundle makeBundle(const std::string& entries) const {
    return platform::Bundle::forExecutable(test_support::writeDemoBundle(folder_, entries));
  }

  // Builds a new bundle and state on each call, so a test can change files or variables between
  // two calls and see the effect.
  Strings generatedProperties(const std::string& infoEntries = "") const {
    LaunchState state{.bundle = makeBundle(infoEntries)};
    addSystemProperties(state);
    return state.systemArguments;
  }

  // The value of each "-Dname=value" property.
  std::map<std::string, std::string> propertyValues(const std::string& infoEntries = "") const {
    std::map<std::string, std::string> values;
    for (const auto& argument : generatedProperties(infoEntries)) {
      // Splits at the first equals sign, so a value may contain further ones. In
      // "-DDarkMode=false" the sign is at index 10, and the 8 characters from index 2 are the
      // name.
      const std::size_t equals = argument.find('=');
      values[argument.substr(2, equals - 2)] = argument.substr(equals + 1);
    }
    return values;
  }

  test_support::SavedEnvironment saved_{
      {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "DISPLAY", "GTK_THEME", "SNAP"}};
  // Declared before home_ and config_, whose initializers use it.
  test_support::TemporaryFolder folder_{"system_properties_test"};
  const std::string home_ = folder_ / "home";
  const std::string config_ = folder_ / "config";
};

// Reads the password database by user id, independent of HOME. A user without an entry gives an
// empty string.
std::string passwordHome() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr ? entry->pw_dir : "";
}

TEST_F(PropertiesTest, AllPropertiesInOrderWithoutDisplay) {
  ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
  // Covers the forms a line can take: below $HOME, an absolute path, a name with a space, and a
  // value without quotes. Pictures and Public are left out and have to fall back to their default
  // names.
  folder_.write("config/user-dirs.dirs",
                "XDG_DESKTOP_DIR=\"$HOME\"\n"
                "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                "XDG_DOWNLOAD_DIR=\"/srv/downloads\"\n"
                "XDG_VIDEOS_DIR=\"$HOME/My Videos\"\n"
                "XDG_MUSIC_DIR=$HOME/Musik\n");
  LaunchState state{.bundle = makeBundle("")};
  // Set beforehand to show that the properties are appended and leave existing arguments in place.
  state.systemArguments = {"-Djava.library.path=/x/Contents/MacOS"};
  addSystemProperties(state);
  // The Desktop folder is switched off: no element, the others keep order.
  const Strings expected = {
      "-Djava.library.path=/x/Contents/MacOS",
      "-DLibraryDirectory=" + folder_ / "data",
      "-DDocumentsDirectory=" + home_ + "/Dokumente",
      "-DApplicationSupportDirectory=" + folder_ / "data",
      "-DCachesDirectory=" + home_ + "/.cache",
      "-DApplicationDirectory=" + home_ + "/Applications",
      "-DAutosavedInformationDirectory=" + folder_ / "state",
      "-DDownloadsDirectory=/srv/downloads",
      "-DMoviesDirectory=" + home_ + "/My Videos",
      "-DMusicDirectory=" + home_ + "/Musik",
      "-DPicturesDirectory=" + home_ + "/Pictures",
      "-DSharedPublicDirectory=" + home_ + "/Public",
      "-DSystemLibraryDirectory=/usr/local/share",
      "-DSystemApplicationSupportDirectory=/usr/local/share",
      "-DSystemCachesDirectory=/var/cache",
      "-DSystemApplicationDirectory=/opt",
      "-DSystemUserDirectory=/home",
      "-DUserHome=" + passwordHome(),
      "-DSandboxEnabled=false",
      "-DDarkMode=false",
  };
  // GNUstep's own folders, its documents below the password database's home
  // folder; it has no Autosaved Information, Public or local Users folder.
  const std::string gnustep = gnustepHome();
  const Strings gnustepExpected = {
      "-Djava.library.path=/x/Contents/MacOS",
      "-DLibraryDirectory=" + gnustep + "/Library",
      "-DDocumentsDirectory=" + passwordHome() + "/Documents",
      "-DApplicationSupportDirectory=" + gnustep + "/Library/ApplicationSupport",
      "-DCachesDirectory=" + gnustep + "/Library/Caches",
      "-DApplicationDirectory=" + gnustep + "/Applications",
      "-DDesktopDirectory=" + passwordHome() + "/Desktop",
      "-DDownloadsDirectory=" + passwordHome() + "/Downloads",
      "-DMoviesDirectory=" + passwordHome() + "/Videos",
      "-DMusicDirectory=" + passwordHome() + "/Music",
      "-DPicturesDirectory=" + passwordHome() + "/Images",
      "-DSystemLibraryDirectory=/usr/local/lib/GNUstep",
      "-DSystemApplicationSupportDirectory=/usr/local/lib/GNUstep/ApplicationSupport",
      "-DSystemCachesDirectory=/usr/local/lib/GNUstep/Caches",
      "-DSystemApplicationDirectory=/usr/local/lib/GNUstep/Applications",
      "-DUserHome=" + passwordHome(),
      "-DSandboxEnabled=false",
      "-DDarkMode=false",
  };
  // Comparing the whole list also shows that nothing follows DarkMode: with DISPLAY cleared there
  // are no modifier properties.
  EXPECT_EQ(state.systemArguments, kGnustep ? gnustepExpected : expected);
}

TEST_F(PropertiesTest, DirectoryWithoutPathAddsNothing) {
  Strings arguments{"first"};
  // There is no documents folder in the local domain, so the call returns no value and leaves the
  // list alone.
  EXPECT_EQ(detail::addDirectoryToSystemArguments(platform::NSDocumentDirectory, platform::NSLocalDomainMask, "Docs",
                                                  arguments),
            std::nullopt);
  const std::string caches = kGnustep ? gnustepHome() + "/Library/Caches" : home_ + "/.cache";
  // With all domains searched, one property is added and it holds the user's folder, although the
  // system has a caches folder too.
  EXPECT_EQ(detail::addDirectoryToSystemArguments(platform::NSCachesDirectory, platform::NSAllDomainsMask, "Caches",
                                                  arguments),
            caches);
  EXPECT_EQ(arguments, (Strings{"first", "-DCaches=" + caches}));
}

TEST_F(PropertiesTest, UserHomeComesFromThePasswordDatabaseNotHome) {
  // If the two folders were equal, the checks below couldn't tell which source was used.
  ASSERT_NE(passwordHome(), home_);
  EXPECT_EQ(platform::passwordDatabaseHome(), passwordHome());
  EXPECT_EQ(propertyValues()["UserHome"], passwordHome());
}

TEST_F(PropertiesTest, SandboxFromContainersFolderOrSandboxRuntime) {
  ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
  // The Containers folder is looked for in the library folder: the data folder on Linux, Library
  // below the home in GNUstep.
  const std::filesystem::path containers = (kGnustep ? gnustepHome() + "/Library" : folder_ / "data") + "/Containers";
  EXPECT_EQ(propertyValues()["SandboxEnabled"], "false");

  std::filesystem::create_directories(containers.parent_path());
  // An entry of the right name isn't enough; it has to be a folder.
  std::ofstream(containers) << "a file, not a folder";
  EXPECT_EQ(propertyValues()["SandboxEnabled"], "false");

  // The file must go first, since a folder can't be created where a file exists.
  std::filesystem::remove(containers);
  std::filesystem::create_directories(containers);
  EXPECT_EQ(propertyValues()["SandboxEnabled"], "true");

  // With the folder gone, the next "true" can come from the override alone.
  std::filesystem::remove(containers);
  platform::testing::overrideInsideSandboxContainer(true);
  EXPECT_EQ(propertyValues()["SandboxEnabled"], "true");
}

TEST_F(PropertiesTest, SnapVariableMeansSandbox) {
  if (kGnustep) GTEST_SKIP() << "Snap and Flatpak are sandboxes of the Linux back end";
  // Flatpak counts as a sandbox as well, so the first check below would not hold there.
  if (std::filesystem::exists("/.flatpak-info")) GTEST_SKIP() << "running inside Flatpak";
  EXPECT_FALSE(platform::insideSandboxContainer());
  ::setenv("SNAP", "/snap/demo/1", 1);
  EXPECT_TRUE(platform::insideSandboxContainer());
}

TEST_F(PropertiesTest, DarkModeFromDefaultsThenDesktop) {
  // The dark mode of the Cocoa back end is the user's defaults alone, read once
  // a process: IdentifierOfWrongTypeReadsOnlyTheGlobalDomain and the user
  // defaults test show it.
  if (kGnustep) GTEST_SKIP() << "the desktop's dark theme is GTK's, which the Linux back end reads";
  struct Case {
    const char* what;
    std::optional<std::string> appDomain;     // bytes of com.example.demo.plist
    std::optional<std::string> globalDomain;  // bytes of GlobalPreferences.plist
    std::optional<std::string> gtkSettings;   // gtk-3.0/settings.ini
    std::optional<std::string> gtkTheme;      // GTK_THEME
    const char* expected;
  };
  // The app's defaults come first, then the global ones, then the desktop. Only the exact text
  // "Dark" means dark. Any value found in the defaults ends the search, even an integer, so the
  // desktop's preference no longer counts; a file that can't be parsed is treated as absent. On
  // the desktop side GTK_THEME outranks the theme name in settings.ini, and keys outside
  // [Settings] are ignored.
  const Case cases[] = {
      {"Dark", std::nullopt, plist(styleEntry("Dark")), std::nullopt, std::nullopt, "true"},
      {"lower case dark", std::nullopt, plist(styleEntry("dark")), std::nullopt, std::nullopt, "false"},
      {"no value", std::nullopt, plist(""), std::nullopt, std::nullopt, "false"},
      {"no defaults files", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "false"},
      {"desktop prefers dark", std::nullopt, std::nullopt, "[Settings]\ngtk-application-prefer-dark-theme=true\n",
       std::nullopt, "true"},
      {"prefers dark as 1, spaced", std::nullopt, std::nullopt,
       "# mine\n[Settings]\n gtk-application-prefer-dark-theme = 1\n", std::nullopt, "true"},
      {"prefers light", std::nullopt, std::nullopt,
       "[Settings]\ngtk-application-prefer-dark-theme=false\ngtk-theme-name=Adwaita\n", std::nullopt, "false"},
      {"dark theme name", std::nullopt, std::nullopt, "[Settings]\ngtk-theme-name=Arc-Dark\n", std::nullopt, "true"},
      {"preference outside [Settings]", std::nullopt, std::nullopt, "[Other]\ngtk-application-prefer-dark-theme=true\n",
       std::nullopt, "false"},
      {"GTK_THEME dark variant", std::nullopt, std::nullopt, std::nullopt, "Adwaita:dark", "true"},
      {"GTK_THEME replaces the theme name", std::nullopt, std::nullopt, "[Settings]\ngtk-theme-name=Adwaita-dark\n",
       "Adwaita", "false"},
      {"app domain first", plist(styleEntry("Light")), plist(styleEntry("Dark")), std::nullopt, std::nullopt, "false"},
      {"app domain Dark", plist(styleEntry("Dark")), std::nullopt, std::nullopt, std::nullopt, "true"},
      {"broken app domain is ignored", "<plist><dict><key>", plist(styleEntry("Dark")), std::nullopt, std::nullopt,
       "true"},
      {"value of another type", std::nullopt, plist("<key>AppleInterfaceStyle</key><integer>1</integer>"),
       "[Settings]\ngtk-application-prefer-dark-theme=true\n", std::nullopt, "false"},
      {"defaults answer before the desktop", std::nullopt, plist(styleEntry("Light")),
       "[Settings]\ngtk-application-prefer-dark-theme=true\n", "Adwaita:dark", "false"},
  };
  for (const Case& c : cases) {
    // Removes the files of the previous row, which would otherwise answer for a row that writes
    // none. GTK_THEME is handed on for each row for the same reason, even without a value.
    std::filesystem::remove_all(config_);
    if (c.appDomain) folder_.write("config/com.example.demo.plist", *c.appDomain);
    if (c.globalDomain) folder_.write("config/GlobalPreferences.plist", *c.globalDomain);
    if (c.gtkSettings) folder_.write("config/gtk-3.0/settings.ini", *c.gtkSettings);
    test_support::SavedEnvironment::set("GTK_THEME", c.gtkTheme);
    // The identifier has to agree with the name of the file written for the app domain.
    const auto values = propertyValues("<key>CFBundleIdentifier</key><string>com.example.demo</string>");
    EXPECT_EQ(values.at("DarkMode"), c.expected) << c.what;
  }
}

TEST_F(PropertiesTest, IdentifierOfWrongTypeReadsOnlyTheGlobalDomain) {
  // The global defaults have a different file name and folder in each back end.
  const std::filesystem::path global =
      kGnustep ? gnustepHome() + "/Defaults/NSGlobalDomain.plist" : config_ + "/GlobalPreferences.plist";
  std::filesystem::create_directories(global.parent_path());
  std::ofstream(global) << plist(styleEntry("Dark"));
  // An identifier that isn't a string names no app domain, but the global domain is still read and
  // gives dark mode.
  EXPECT_EQ(propertyValues("<key>CFBundleIdentifier</key><integer>7</integer>").at("DarkMode"), "true");
}

TEST_F(PropertiesTest, NoModifierPropertiesWithoutDisplay) {
  // No display gives no value, which is different from zero flags: zero would still produce the
  // modifier properties.
  EXPECT_EQ(platform::currentModifierFlags(), std::nullopt);
  // A display that no server answers for.
  ::setenv("DISPLAY", "unix:65000", 1);
  EXPECT_EQ(platform::currentModifierFlags(), std::nullopt);
  const Strings arguments = generatedProperties();
  // Guards the call to back(), which is undefined on an empty list.
  ASSERT_FALSE(arguments.empty());
  // Modifier properties would come after DarkMode, so finding it last shows that none were added.
  EXPECT_EQ(arguments.back(), "-DDarkMode=false");
}

TEST(ModifierFlagProperty, TrueWhenAnyMaskBitIsSet) {
  Strings arguments;
  // The arguments are mask, name and current flags. 0x20000 & 0x30000 is not zero and gives true;
  // 0x40000 & 0x30000 is zero and gives false.
  detail::addModifierFlagToSystemArguments(0x20000, "LaunchModifierFlagShift", 0x30000, arguments);
  detail::addModifierFlagToSystemArguments(0x40000, "LaunchModifierFlagControl", 0x30000, arguments);
  // Bit 40 lies beyond 32 bits, so a narrowing of mask or flags would turn this result into false.
  detail::addModifierFlagToSystemArguments(0x10000000000, "High", 0x10000000000, arguments);
  EXPECT_EQ(arguments, (Strings{"-DLaunchModifierFlagShift=true", "-DLaunchModifierFlagControl=false", "-DHigh=true"}));
}

// A display that can't be asked looks the same as one with no key held, so waiting for 0 also
// succeeds without a server.
std::uint64_t flagsOrZero() { return platform::currentModifierFlags().value_or(0); }

// Waits until the server reports the flags, for at most five seconds.
std::uint64_t waitForFlags(std::uint64_t expected) {
  // Polls because a key press reaches the server's state with a delay: up to 500 rounds of 10 ms.
  // On a timeout the last flags seen are returned, and the caller's assertion reports them.
  std::uint64_t flags = flagsOrZero();
  for (int i = 0; i < 500 && flags != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    flags = flagsOrZero();
  }
  return flags;
}

// A virtual display of its own as DISPLAY, and xdotool to press keys. The
// server must not reset when its last client leaves: that would release the
// keys and make the next client wait.
class ModifierKeysTest : public PropertiesTest {
 protected:
  void SetUp() override {
    // GNUstep's modifier flags are those of the last event its windows
    // received; a launcher has no window yet.
    if (kGnustep) GTEST_SKIP() << "GNUstep knows the modifier keys only from its windows' events";
    // The base set-up clears DISPLAY, so it has to run before the virtual display's name is set.
    PropertiesTest::SetUp();
    if (!test_support::findOnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed; the modifier keys need an X server";
    if (!std::filesystem::exists("/usr/bin/xdotool")) {
      GTEST_SKIP() << "xdotool is not installed; the modifier keys need it to press keys";
    }
    display_ = std::make_unique<test_support::VirtualDisplay>();
    ::setenv("DISPLAY", display_->name().c_str(), 1);
  }

  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp skipped the test, and then there is no display.
    if (display_) {
      xdotool({"keyup", "shift", "ctrl", "alt", "super"});
      // Caps Lock is a toggle, so it is pressed only while it is on; an unconditional press would
      // switch it on.
      if ((flagsOrZero() & platform::NSEventModifierFlagCapsLock) != 0) xdotool({"key", "Caps_Lock"});
      EXPECT_EQ(waitForFlags(0), 0U) << "keys still down after the test";
      // The keys are released and checked while the server still runs; only then is it given up.
      display_.reset();
    }
    PropertiesTest::TearDown();
  }

  void xdotool(const std::vector<std::string>& arguments) const { display_->xdotool(arguments); }

  std::unique_ptr<test_support::VirtualDisplay> display_;
};

TEST_F(ModifierKeysTest, ShiftThenCapsLock) {
  EXPECT_EQ(waitForFlags(0), 0U);
  xdotool({"keydown", "shift"});
  // 131072 is 0x20000, the Shift flag. Stopping here avoids a series of follow-up failures when
  // the key never registered.
  ASSERT_EQ(waitForFlags(131072), 131072U);
  const Strings arguments = generatedProperties();
  // Nine entries are one number for all flags and eight properties for the single ones. The check
  // keeps end() - 9 within the list.
  ASSERT_GE(arguments.size(), 9U);
  EXPECT_EQ(
      Strings(arguments.end() - 9, arguments.end()),
      (Strings{"-DLaunchModifierFlags=131072", "-DLaunchModifierFlagCapsLock=false", "-DLaunchModifierFlagShift=true",
               "-DLaunchModifierFlagControl=false", "-DLaunchModifierFlagOption=false",
               "-DLaunchModifierFlagCommand=false", "-DLaunchModifierFlagNumericPad=false",
               "-DLaunchModifierFlagHelp=false", "-DLaunchModifierFlagFunction=false"}));

  xdotool({"key", "Caps_Lock"});
  // Shift is still held, so Caps Lock adds its bit: 131072 + 65536 = 196608.
  ASSERT_EQ(waitForFlags(196608), 196608U);
  auto values = propertyValues();
  EXPECT_EQ(values["LaunchModifierFlags"], "196608");
  EXPECT_EQ(values["LaunchModifierFlagCapsLock"], "true");
  EXPECT_EQ(values["LaunchModifierFlagShift"], "true");
  EXPECT_EQ(values["LaunchModifierFlagControl"], "false");
}

TEST_F(ModifierKeysTest, ControlOptionCommandAndNumLock) {
  xdotool({"keydown", "ctrl+alt"});
  // Alt is reported as Option, so Control and Option together give 0x40000 | 0x80000 = 0xC0000.
  EXPECT_EQ(waitForFlags(0x40000 | 0x80000), 0xC0000U);
  // Releases the first pair before pressing Super, which stands for Command, so that the next wait
  // sees its flag alone.
  xdotool({"keyup", "ctrl+alt", "keydown", "super"});
  EXPECT_EQ(waitForFlags(0x100000), 0x100000U);
  xdotool({"keyup", "super"});
  // Num Lock is a modifier of its own in X; it is not the numeric pad flag.
  xdotool({"key", "Num_Lock"});
  EXPECT_EQ(waitForFlags(0), 0U);
  // With a display the property is present even when no flag is set, and its value is 0.
  EXPECT_EQ(propertyValues()["LaunchModifierFlags"], "0");
  // A second press switches Num Lock off again, as TearDown resets only Caps Lock and the held
  // keys.
  xdotool({"key", "Num_Lock"});
}

}  // namespace
