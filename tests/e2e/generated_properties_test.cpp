/*
 * Launches the probe on a real JVM and compares the system properties, arguments and environment
 * it reports with what the test set up. Each test arranges the bundle, the options or files in the
 * temporary home, then calls start, which writes Info.plist and launches. Two sources are read
 * from the output: the launcher's verbose log, which shows the order of the launch vector, and the
 * probe's own lines, which show what arrived in the JVM.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "java_app_fixture.hpp"
#include "support/flavour.hpp"

namespace e2e {
namespace {

// Decided while the program runs, so the tests for the other flavour are compiled too and skip
// themselves.
const bool kGnustep = test_support::isFlavour("gnustep");

// What the application learns about the user's desktop, checked on the real
// JVM through the probe.
class SystemProperties : public JavaApp {
 protected:
  // Points the XDG folders into the temporary home, so the settings of whoever runs the tests
  // cannot change the results. The config folder is made here because an ofstream creates no
  // folders.
  SystemProperties() {
    addJar("probe.jar", java() / "probe.jar");
    options.env["XDG_DATA_HOME"] = (home() / "data").string();
    options.env["XDG_CACHE_HOME"] = (home() / "cache").string();
    options.env["XDG_STATE_HOME"] = (home() / "state").string();
    options.env["XDG_CONFIG_HOME"] = (home() / "config").string();
    fs::create_directories(home() / "config");
  }

  // Info.plist is written anew at each start, so a key set between two starts takes effect. The
  // default argument makes the launcher log its launch vector, which generated() needs; start({})
  // passes no arguments and so gets no such log.
  RunResult start(std::vector<std::string> arguments = {"--verbose"}) {
    bundle.writeInfo();
    return launch(std::move(arguments), options);
  }

  // The generated properties in the order the launch vector carries them.
  static std::vector<std::string> generated(const RunResult& result) {
    std::vector<std::string> found;
    for (const auto& entry : loggedArguments(result.out)) {
      // Drops the leading -D: "-DDarkMode=false" becomes "DarkMode=false".
      if (isGeneratedProperty(entry)) found.push_back(entry.substr(2));
    }
    return found;
  }

  // UserHome is expected from the account's password entry and not from HOME, which the tests
  // point elsewhere. An account without an entry gives an empty string.
  static std::string passwordHome() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr ? entry->pw_dir : "";
  }

  RunOptions options;
};

TEST_F(SystemProperties, StandardFoldersInTableOrderFromTheXdgSettings) {
  if (kGnustep) GTEST_SKIP() << "the XDG settings are the Linux back end's; GNUstep has settings of its own";
  // Three kinds of setting: a folder under the home, the home itself, which is how xdg-user-dirs
  // marks a folder as disabled, and an absolute path with a colon and a space. Folders not listed,
  // such as Downloads, fall back to their usual names under the home.
  std::ofstream(home() / "config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                     "XDG_DOCUMENTS_DIR=\"$HOME/My Documents\"\n"
                                                     "XDG_DESKTOP_DIR=\"$HOME/\"\n"
                                                     "XDG_MUSIC_DIR=\"/srv/music: shared\"\n";
  const auto result = start();
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string h = home().string();
  const std::vector<std::string> expected{"LibraryDirectory=" + h + "/data",
                                          "DocumentsDirectory=" + h + "/My Documents",
                                          "ApplicationSupportDirectory=" + h + "/data",
                                          "CachesDirectory=" + h + "/cache",
                                          "ApplicationDirectory=" + h + "/Applications",
                                          "AutosavedInformationDirectory=" + h + "/state",
                                          "DownloadsDirectory=" + h + "/Downloads",
                                          "MoviesDirectory=" + h + "/Videos",
                                          "MusicDirectory=/srv/music: shared",
                                          "PicturesDirectory=" + h + "/Pictures",
                                          "SharedPublicDirectory=" + h + "/Public",
                                          "SystemLibraryDirectory=/usr/local/share",
                                          "SystemApplicationSupportDirectory=/usr/local/share",
                                          "SystemCachesDirectory=/var/cache",
                                          "SystemApplicationDirectory=/opt",
                                          "SystemUserDirectory=/home",
                                          "UserHome=" + passwordHome(),
                                          "SandboxEnabled=false",
                                          "DarkMode=false"};
  // Comparing the vectors whole checks the order as well, and that no DesktopDirectory or other
  // extra property slips in.
  EXPECT_EQ(generated(result), expected);
  EXPECT_EQ(probeProperty(result.out, "MusicDirectory"), "/srv/music: shared");
  EXPECT_EQ(probeProperty(result.out, "DesktopDirectory"), std::nullopt);
  EXPECT_EQ(probeProperty(result.out, "UserHome"), passwordHome());
}

TEST_F(SystemProperties, SandboxFromTheContainersFolder) {
  fs::create_directories(home() / (kGnustep ? "GNUstep/Library/Containers" : "data/Containers"));
  const auto result = start({});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(probeProperty(result.out, "SandboxEnabled"), "true");
}

TEST_F(SystemProperties, DarkModeFromTheUserDefaultsOrTheDesktop) {
  if (kGnustep) GTEST_SKIP() << "the desktop's dark theme is GTK's; the unit tests show the defaults' on cocoa";
  struct Case {
    const char* name;
    std::optional<std::string> interfaceStyle;
    std::optional<std::string> gtkSettings;
    const char* expected;
  };
  // The second case shows two rules at once: the style must be spelled "Dark" exactly, and a style
  // that is set keeps the GTK setting from being asked, so the answer is false although GTK
  // prefers dark. The third shows that GTK decides when no style is set.
  const Case cases[] = {
      {"Dark", "Dark", std::nullopt, "true"},
      {"LowerCaseDark", "dark", "[Settings]\ngtk-application-prefer-dark-theme=true\n", "false"},
      {"DesktopPrefersDark", std::nullopt, "[Settings]\ngtk-application-prefer-dark-theme=1\n", "true"},
      {"Light", std::nullopt, std::nullopt, "false"},
  };
  for (const auto& c : cases) {
    // Clears the case before: a GlobalPreferences.plist left from LowerCaseDark would decide
    // DesktopPrefersDark as well.
    fs::remove_all(home() / "config");
    fs::create_directories(home() / "config/gtk-3.0");
    if (c.interfaceStyle) {
      std::ofstream(home() / "config/GlobalPreferences.plist")
          << plistBytes({{"AppleInterfaceStyle", PlistValue::str(*c.interfaceStyle)}});
    }
    if (c.gtkSettings) std::ofstream(home() / "config/gtk-3.0/settings.ini") << *c.gtkSettings;
    const auto result = start({});
    ASSERT_EQ(result.status, 0) << c.name << result.err;
    EXPECT_EQ(probeProperty(result.out, "DarkMode"), c.expected) << c.name;
  }
}

TEST_F(SystemProperties, NoModifierPropertiesWithoutADisplay) {
  options.env["DISPLAY"] = std::nullopt;
  const auto result = start({});
  ASSERT_EQ(result.status, 0) << result.err;
  // The prefix also matches LaunchModifierFlags, so neither the sum nor a single flag may appear.
  for (const auto& value : probeValues(result.out, "prop"))
    EXPECT_FALSE(value.starts_with("LaunchModifierFlag")) << value;
}

TEST_F(SystemProperties, ModifierKeysHeldWhileTheApplicationOpens) {
  if (kGnustep) GTEST_SKIP() << "GNUstep knows the modifier keys only from its windows' events";
  VirtualDisplay display;
  auto press = [&](const std::vector<std::string>& arguments) { ASSERT_EQ(display.xdotool(arguments).status, 0); };
  options.env["DISPLAY"] = display.name();
  const char* flags[] = {"CapsLock", "Shift", "Control", "Option", "Command", "NumericPad", "Help", "Function"};
  // Checks the combined number and then all eight flags, so a key that is not in the set must be
  // reported as false, not merely left out.
  auto expectFlags = [&](const RunResult& result, const std::string& value, const std::set<std::string>& on) {
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(probeProperty(result.out, "LaunchModifierFlags"), value);
    for (const char* flag : flags) {
      EXPECT_EQ(probeProperty(result.out, std::string("LaunchModifierFlag") + flag), on.count(flag) ? "true" : "false")
          << flag;
    }
  };

  // Keys held with keydown stay down over the launches that follow, until keyup.
  press({"keydown", "shift"});
  expectFlags(start({}), "131072", {"Shift"});
  // Caps Lock is a toggle: one press and release turns it on, the next turns it off. It adds 65536
  // to the 131072 of Shift, which makes 196608.
  press({"key", "Caps_Lock"});
  expectFlags(start({}), "196608", {"Shift", "CapsLock"});
  press({"key", "Caps_Lock"});
  press({"keyup", "shift"});
  expectFlags(start({}), "0", {});
}

TEST_F(SystemProperties, ProcessSerialNumbersDroppedOnlyWhenAsked) {
  // Only the prefix -psn_0_ marks an argument to drop, however many there are; -psn_10_4711 looks
  // alike but must stay, and the order of the rest is kept.
  const std::vector<std::string> arguments{"-psn_0_4711", "report.txt", "-psn_10_4711", "-psn_0_1", "-psn_0_2"};
  bundle.set("IgnorePSN", PlistValue::boolean(true));
  auto result = start(arguments);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(probeValues(result.out, "arg"), (std::vector<std::string>{"report.txt", "-psn_10_4711"}));

  bundle.set("IgnorePSN", PlistValue::boolean(false));
  result = start(arguments);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(probeValues(result.out, "arg"), arguments);
}

TEST_F(SystemProperties, AppRootExpandedInTheEnvironment) {
  options.env["APP_RESOURCES"] = "$APP_ROOT/Contents/Resources";
  options.env["APP_TWICE"] = "$APP_ROOT:$APP_ROOT/lib";
  // The replacement is of plain text, with no regard to where a name ends: $APP_ROOTLESS becomes
  // the bundle's path followed by LESS. Other variables, such as $HOME, are left as written.
  options.env["APP_PLAIN"] = "$APP_ROOTLESS is not a placeholder? $HOME";
  const auto result = start({});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto environment = probeValues(result.out, "env");
  auto has = [&](const std::string& entry) {
    return std::find(environment.begin(), environment.end(), entry) != environment.end();
  };
  const std::string b = bundle.path().string();
  EXPECT_TRUE(has("APP_RESOURCES=" + b + "/Contents/Resources"));
  EXPECT_TRUE(has("APP_TWICE=" + b + ":" + b + "/lib"));
  EXPECT_TRUE(has("APP_PLAIN=" + b + "LESS is not a placeholder? $HOME"));
}

TEST_F(SystemProperties, HeapPercentageBecomesMegabytesTheJvmUses) {
  bundle.set("JVMOptions", PlistValue::stringArray({"-Xmx50%"}));
  const auto result = start();
  ASSERT_EQ(result.status, 0) << result.err;
  // The newline in front ties the match to the start of a log line.
  const std::string prefix = "\nOption: -Xmx";
  const auto option = result.out.find(prefix);
  ASSERT_NE(option, std::string::npos) << result.out;
  const auto digits = option + prefix.size();
  const auto unit = result.out.find_first_not_of("0123456789", digits);
  ASSERT_EQ(result.out.compare(unit, 2, "m\n"), 0) << result.out;
  // Without digits the unit would start where the number should, and stod would have nothing to
  // convert.
  ASSERT_GT(unit, digits);
  const double megabytes = std::stod(result.out.substr(digits, unit - digits));
  const double memory = static_cast<double>(::sysconf(_SC_PHYS_PAGES)) * static_cast<double>(::sysconf(_SC_PAGE_SIZE));
  // A cgroup limit below the machine's memory lowers the answer.
  EXPECT_LE(megabytes, std::round(memory / 2 / 1e6));
  EXPECT_GT(megabytes, 0);
  const double maxMemory = std::stod(probeValues(result.out, "maxMemory").at(0));
  // The JVM reads the m as 1024 * 1024 bytes, so the option is converted that way before
  // comparing. The five per cent leave room for a heap the JVM rounds or reports a little
  // differently.
  EXPECT_NEAR(maxMemory / (megabytes * 1024 * 1024), 1.0, 0.05);
}

}  // namespace
}  // namespace e2e
