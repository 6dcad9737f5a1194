/*
 * Checks what the launcher hands on at start-up: generated "-D" properties, filtered program
 * arguments, environment values with the bundle path put in, and heap options turned from
 * percentages into sizes. Most property tests write settings files into a scratch folder, point
 * environment variables at it, build a small bundle, run addSystemProperties on a LaunchState and
 * compare systemArguments with literal strings. Environment variables and the platform::testing
 * overrides belong to the whole process, so fixtures record or reset them around each test. The
 * modifier key tests start a private X server and press real keys; the remaining tests call one
 * function with tables of inputs and results.
 */
#include "environment_rewrite.hpp"
#include "heap_size.hpp"
#include "program_arguments.hpp"
#include "system_properties.hpp"
#include "system_properties_detail.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "launch_state.hpp"
#include "platform/bundle.hpp"
#include "platform/exception.hpp"
#include "platform/modifier_flags.hpp"
#include "platform/system_info.hpp"
#include "platform/testing/overrides.hpp"
#include "platform/user_defaults.hpp"

// POSIX leaves this declaration to the program. Child passes it on so that a child process sees
// the current DISPLAY, and the environment test counts its entries.
extern char** environ;

namespace {

using Strings = std::vector<std::string>;

// Sets nothing itself; puts the named variables back as they were.
class SavedEnvironment {
 public:
  // Copies each value at once, because a pointer from getenv may no longer hold after a later
  // setenv. An unset variable is kept as nullopt, apart from one set to the empty string, so the
  // destructor can tell which of the two to bring back.
  explicit SavedEnvironment(std::vector<std::string> names) : names_(std::move(names)) {
    for (const auto& name : names_) {
      const char* value = std::getenv(name.c_str());
      values_.emplace_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  // A copy would restore the same variables a second time when destroyed and could undo changes
  // made in between.
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;
  ~SavedEnvironment() {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (values_[i]) {
        ::setenv(names_[i].c_str(), values_[i]->c_str(), 1);
      } else {
        ::unsetenv(names_[i].c_str());
      }
    }
  }

 private:
  // The two vectors run in parallel: values_[i] is the former value of names_[i].
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> values_;
};

// The entries go in unescaped, so a caller must pass well-formed XML. An empty string gives a
// valid property list with an empty dictionary.
std::string plist(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}

std::string styleEntry(const std::string& value) {
  return "<key>AppleInterfaceStyle</key><string>" + value + "</string>";
}

// A scratch home and configuration folder with every variable that the
// properties read cleared, and no display.
class PropertiesTest : public ::testing::Test {
 protected:
  // By now saved_ has recorded the old values, as members are constructed before SetUp runs, so
  // the variables can be changed freely here.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "properties_test.XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why it gets the writable buffer and
    // why pattern holds the real folder name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    home_ = dir_ + "/home";
    config_ = dir_ + "/config";
    // Only the home folder is created. The configuration folder stays absent until a test writes
    // into it, so the default case is one without any settings.
    std::filesystem::create_directories(home_);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "DISPLAY", "GTK_THEME", "SNAP"}) {
      ::unsetenv(name);
    }
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }

  // The overrides outlive the fixture object and would leak into the next test if they stayed set.
  // The environment comes back later, when saved_ is destroyed.
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    platform::testing::overrideInsideSandboxContainer(std::nullopt);
    platform::testing::overridePhysicalMemory(std::nullopt);
  }

  // Creates missing parent folders and replaces an existing file. The stream is a temporary, so it
  // is flushed and closed at the end of the statement and code called next reads the full bytes.
  void write(const std::string& path, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // May be called repeatedly in one test: each call overwrites Info.plist with the new entries.
  // The launcher is an empty file that is never run; its path is what locates the bundle.
  platform::Bundle makeBundle(const std::string& entries) const {
    write(dir_ + "/Demo.app/Contents/Info.plist", plist(entries));
    write(dir_ + "/Demo.app/Contents/MacOS/launcher", "");
    return platform::Bundle::forExecutable(dir_ + "/Demo.app/Contents/MacOS/launcher");
  }

  // Starts from a fresh LaunchState on each call, so the result holds only what
  // addSystemProperties added, under the environment and files of that moment.
  Strings generatedProperties(const std::string& infoEntries = "") const {
    LaunchState state{.bundle = makeBundle(infoEntries)};
    addSystemProperties(state);
    return state.systemArguments;
  }

  // The value of each "-Dname=value" property.
  std::map<std::string, std::string> propertyValues(const std::string& infoEntries = "") const {
    std::map<std::string, std::string> values;
    for (const auto& argument : generatedProperties(infoEntries)) {
      // Splits at the first equals sign, so a value may contain more of them. For
      // "-DDarkMode=false" the sign is at 10: the name is the 8 characters from 2, the value
      // starts at 11.
      const std::size_t equals = argument.find('=');
      values[argument.substr(2, equals - 2)] = argument.substr(equals + 1);
    }
    return values;
  }

  // Has to name each variable that SetUp or a test of this fixture changes; one left out would
  // keep its test value for the tests that follow.
  SavedEnvironment saved_{{"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                           "DISPLAY", "GTK_THEME", "SNAP"}};
  std::string dir_;
  std::string home_;
  std::string config_;
};

// Gives an empty string when the user has no entry. The result is a copy, since getpwuid may reuse
// its storage on the next call.
std::string passwordHome() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr ? entry->pw_dir : "";
}

TEST_F(PropertiesTest, AllPropertiesInOrderWithoutDisplay) {
  ::setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (dir_ + "/state").c_str(), 1);
  // Covers a folder equal to home, one below home, an absolute one, one with a space and one
  // without quotes. Pictures and Public are left out on purpose and must fall back to their
  // English default names.
  write(config_ + "/user-dirs.dirs",
        "XDG_DESKTOP_DIR=\"$HOME\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
        "XDG_DOWNLOAD_DIR=\"/srv/downloads\"\n"
        "XDG_VIDEOS_DIR=\"$HOME/My Videos\"\n"
        "XDG_MUSIC_DIR=$HOME/Musik\n");
  LaunchState state{.bundle = makeBundle("")};
  // An argument that is already present must stay first, which shows that the properties are
  // appended.
  state.systemArguments = {"-Djava.library.path=/x/Contents/MacOS"};
  addSystemProperties(state);
  // The Desktop folder is switched off: no element, the others keep order.
  const Strings expected = {
      "-Djava.library.path=/x/Contents/MacOS",
      "-DLibraryDirectory=" + dir_ + "/data",
      "-DDocumentsDirectory=" + home_ + "/Dokumente",
      "-DApplicationSupportDirectory=" + dir_ + "/data",
      "-DCachesDirectory=" + home_ + "/.cache",
      "-DApplicationDirectory=" + home_ + "/Applications",
      "-DAutosavedInformationDirectory=" + dir_ + "/state",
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
  // Comparing the whole vector fixes the order and also proves that no modifier flag property was
  // added, since SetUp cleared DISPLAY.
  EXPECT_EQ(state.systemArguments, expected);
}

TEST_F(PropertiesTest, DirectoryWithoutPathAddsNothing) {
  Strings arguments{"first"};
  // The local domain has no documents folder, so the result is nullopt and the vector keeps its
  // single element.
  EXPECT_EQ(detail::addDirectoryToSystemArguments(platform::NSDocumentDirectory, platform::NSLocalDomainMask, "Docs",
                                          arguments),
            std::nullopt);
  // With all domains asked for, the user's folder is the one that is returned and added; no second
  // element appears for the system's cache folder.
  EXPECT_EQ(detail::addDirectoryToSystemArguments(platform::NSCachesDirectory, platform::NSAllDomainsMask, "Caches",
                                          arguments),
            home_ + "/.cache");
  EXPECT_EQ(arguments, (Strings{"first", "-DCaches=" + home_ + "/.cache"}));
}

TEST_F(PropertiesTest, UserHomeComesFromThePasswordDatabaseNotHome) {
  // If both homes were the same path, the checks below could not tell which source was used.
  ASSERT_NE(passwordHome(), home_);
  EXPECT_EQ(platform::passwordDatabaseHome(), passwordHome());
  EXPECT_EQ(propertyValues()["UserHome"], passwordHome());
}

TEST_F(PropertiesTest, SandboxFromContainersFolderOrSandboxRuntime) {
  ::setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
  EXPECT_EQ(propertyValues()["SandboxEnabled"], "false");

  // The name alone is not enough: a plain file called Containers still means no sandbox.
  write(dir_ + "/data/Containers", "a file, not a folder");
  EXPECT_EQ(propertyValues()["SandboxEnabled"], "false");

  // The file has to go first, because create_directories reports an error when something other
  // than a folder has that name.
  std::filesystem::remove(dir_ + "/data/Containers");
  std::filesystem::create_directories(dir_ + "/data/Containers");
  EXPECT_EQ(propertyValues()["SandboxEnabled"], "true");

  // With the folder gone, only the override can make the next result true.
  std::filesystem::remove(dir_ + "/data/Containers");
  platform::testing::overrideInsideSandboxContainer(true);
  EXPECT_EQ(propertyValues()["SandboxEnabled"], "true");
}

TEST_F(PropertiesTest, SnapVariableMeansSandbox) {
  // That file marks a Flatpak sandbox, in which the first expectation below could not hold.
  if (std::filesystem::exists("/.flatpak-info")) GTEST_SKIP() << "running inside Flatpak";
  EXPECT_FALSE(platform::insideSandboxContainer());
  ::setenv("SNAP", "/snap/demo/1", 1);
  EXPECT_TRUE(platform::insideSandboxContainer());
}

TEST_F(PropertiesTest, DarkModeFromDefaultsThenDesktop) {
  // One row of the table. A nullopt means that the file is not written or that GTK_THEME is unset,
  // which differs from an empty property list.
  struct Case {
    const char* what;
    std::optional<std::string> appDomain;     // bytes of com.example.demo.plist
    std::optional<std::string> globalDomain;  // bytes of GlobalPreferences.plist
    std::optional<std::string> gtkSettings;   // gtk-3.0/settings.ini
    std::optional<std::string> gtkTheme;      // GTK_THEME
    const char* expected;
  };
  // The rows fix the order of the sources: application domain, global domain, then the desktop's
  // settings. The first defaults value found decides, even when it is not a string: the integer 1
  // gives false although the desktop prefers dark. Only the exact spelling "Dark" counts there. A
  // file that cannot be parsed is passed over, so the global "Dark" still gives true.
  const Case cases[] = {
      {"Dark", std::nullopt, plist(styleEntry("Dark")), std::nullopt, std::nullopt, "true"},
      {"lower case dark", std::nullopt, plist(styleEntry("dark")), std::nullopt, std::nullopt, "false"},
      {"no value", std::nullopt, plist(""), std::nullopt, std::nullopt, "false"},
      {"no defaults files", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "false"},
      {"desktop prefers dark", std::nullopt, std::nullopt,
       "[Settings]\ngtk-application-prefer-dark-theme=true\n", std::nullopt, "true"},
      {"prefers dark as 1, spaced", std::nullopt, std::nullopt,
       "# mine\n[Settings]\n gtk-application-prefer-dark-theme = 1\n", std::nullopt, "true"},
      {"prefers light", std::nullopt, std::nullopt,
       "[Settings]\ngtk-application-prefer-dark-theme=false\ngtk-theme-name=Adwaita\n", std::nullopt, "false"},
      {"dark theme name", std::nullopt, std::nullopt, "[Settings]\ngtk-theme-name=Arc-Dark\n", std::nullopt,
       "true"},
      {"preference outside [Settings]", std::nullopt, std::nullopt,
       "[Other]\ngtk-application-prefer-dark-theme=true\n", std::nullopt, "false"},
      {"GTK_THEME dark variant", std::nullopt, std::nullopt, std::nullopt, "Adwaita:dark", "true"},
      {"GTK_THEME replaces the theme name", std::nullopt, std::nullopt, "[Settings]\ngtk-theme-name=Adwaita-dark\n",
       "Adwaita", "false"},
      {"app domain first", plist(styleEntry("Light")), plist(styleEntry("Dark")), std::nullopt, std::nullopt,
       "false"},
      {"app domain Dark", plist(styleEntry("Dark")), std::nullopt, std::nullopt, std::nullopt, "true"},
      {"broken app domain is ignored", "<plist><dict><key>", plist(styleEntry("Dark")), std::nullopt,
       std::nullopt, "true"},
      {"value of another type", std::nullopt, plist("<key>AppleInterfaceStyle</key><integer>1</integer>"),
       "[Settings]\ngtk-application-prefer-dark-theme=true\n", std::nullopt, "false"},
      {"defaults answer before the desktop", std::nullopt, plist(styleEntry("Light")),
       "[Settings]\ngtk-application-prefer-dark-theme=true\n", "Adwaita:dark", "false"},
  };
  for (const Case& c : cases) {
    // Files of the previous row would otherwise still be found, for example an application domain
    // that hides the global one.
    std::filesystem::remove_all(config_);
    if (c.appDomain) write(config_ + "/com.example.demo.plist", *c.appDomain);
    if (c.globalDomain) write(config_ + "/GlobalPreferences.plist", *c.globalDomain);
    if (c.gtkSettings) write(config_ + "/gtk-3.0/settings.ini", *c.gtkSettings);
    if (c.gtkTheme) {
      ::setenv("GTK_THEME", c.gtkTheme->c_str(), 1);
    } else {
      ::unsetenv("GTK_THEME");
    }
    // The identifier in Info.plist is what selects com.example.demo.plist as the application
    // domain.
    const auto values = propertyValues("<key>CFBundleIdentifier</key><string>com.example.demo</string>");
    EXPECT_EQ(values.at("DarkMode"), c.expected) << c.what;
  }
}

TEST_F(PropertiesTest, IdentifierOfWrongTypeReadsOnlyTheGlobalDomain) {
  // An integer cannot name an application domain, yet the lookup must go on to the global file
  // instead of failing.
  write(config_ + "/GlobalPreferences.plist", plist(styleEntry("Dark")));
  EXPECT_EQ(propertyValues("<key>CFBundleIdentifier</key><integer>7</integer>").at("DarkMode"), "true");
}

TEST_F(PropertiesTest, UserDefaultsDictionaryByDomain) {
  // The application's file and the global file both hold "/com/example/demo/", but only the first
  // has JVMOptions/ inside. Finding the options below therefore proves that the application domain
  // wins and that the two dictionaries are not swapped.
  write(config_ + "/com.example.demo.plist",
        plist("<key>/com/example/demo/</key><dict><key>JVMOptions/</key><dict>"
              "<key>-Xmx</key><string>-Xmx2g</string></dict></dict>"
              "<key>notADictionary</key><string>x</string>"));
  write(config_ + "/GlobalPreferences.plist",
        plist("<key>/com/example/demo/</key><dict/><key>globalOnly</key><dict><key>a</key><string>b</string></dict>"));
  // Built after both files are written, so the result does not depend on when the object reads
  // them.
  const platform::UserDefaults defaults(std::string("com.example.demo"));
  const auto node = defaults.dictionary("/com/example/demo/");
  ASSERT_TRUE(node);
  const auto options = node->dictionary("JVMOptions/");
  ASSERT_TRUE(options);
  EXPECT_EQ(options->stringEntries(), (platform::StringPairs{{"-Xmx", "-Xmx2g"}}));
  // A key that the application domain lacks is looked up in the global domain.
  EXPECT_TRUE(defaults.dictionary("globalOnly"));
  // An existing value of the wrong type counts as no dictionary, just like a missing key.
  EXPECT_FALSE(defaults.dictionary("notADictionary"));
  EXPECT_FALSE(defaults.dictionary("missing"));

  // An identifier that would leave the configuration folder names no domain.
  write(dir_ + "/evil.plist", plist("<key>globalOnly</key><string>evil</string>"));
  // The configuration folder is one level below dir_, so "../evil" would reach evil.plist. There
  // globalOnly is a string and the lookup would fail; success shows that only the global
  // dictionary was used.
  EXPECT_TRUE(platform::UserDefaults(std::string("../evil")).dictionary("globalOnly"));
}

TEST_F(PropertiesTest, NoModifierPropertiesWithoutDisplay) {
  EXPECT_EQ(platform::currentModifierFlags(), std::nullopt);
  // A display that no server answers for.
  ::setenv("DISPLAY", "unix:65000", 1);
  // A failed connection gives the same nullopt as a missing DISPLAY, not an error.
  EXPECT_EQ(platform::currentModifierFlags(), std::nullopt);
  const Strings arguments = generatedProperties();
  // Stops the test here if nothing was generated, because back() on an empty vector is undefined.
  ASSERT_FALSE(arguments.empty());
  EXPECT_EQ(arguments.back(), "-DDarkMode=false");
}

TEST(ModifierFlagProperty, TrueWhenAnyMaskBitIsSet) {
  Strings arguments;
  // The mask 0x20000 shares a bit with the flags 0x30000, so the value is true. The next mask,
  // 0x40000, shares none and gives false, but its property is still added.
  detail::addModifierFlagToSystemArguments(0x20000, "LaunchModifierFlagShift", 0x30000, arguments);
  detail::addModifierFlagToSystemArguments(0x40000, "LaunchModifierFlagControl", 0x30000, arguments);
  // Bit 40 lies beyond 32 bits: if mask or flags were cut to 32 bits, both would be 0 and the
  // value false.
  detail::addModifierFlagToSystemArguments(0x10000000000, "High", 0x10000000000, arguments);
  EXPECT_EQ(arguments, (Strings{"-DLaunchModifierFlagShift=true", "-DLaunchModifierFlagControl=false",
                                "-DHigh=true"}));
}

// Tries the folders of PATH from left to right and returns the first executable hit, or nullopt.
// For "/a:/b" it tests "/a/name", cuts the text down to "/b", tests "/b/name" and ends with
// nothing left. Without PATH it searches /usr/bin and /bin.
std::optional<std::string> findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string candidate = rest.substr(0, colon) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    // The last folder has no colon after it; the empty string then ends the loop.
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  return std::nullopt;
}

// A child process, ended with SIGTERM when it goes out of scope.
class Child {
 public:
  // The descriptor keepOpen is one the child inherits and the parent no longer needs. It is closed
  // here after the spawn, whether or not that worked, so the caller must not close it again.
  Child(const std::string& program, const std::vector<std::string>& arguments, int keepOpen = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers refer to the strings in all, so that vector must be complete before the loop
    // and outlive the spawn. A later insertion could move the strings and leave the pointers
    // dangling.
    for (auto& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The content of pid_ is unspecified after a failure, so it is set back to the value that
    // means no process.
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Once the parent's copy of a pipe's write end is closed, a reader sees the end of the data if
    // the child dies; otherwise it would wait for the timeout.
    if (keepOpen >= 0) ::close(keepOpen);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }

  void stop() {
    // The guard matters: kill with a process id of -1 would signal each process the user may
    // signal. It also makes a second call, or the destructor after wait, do nothing.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    wait();
  }
  // Blocks until the child has ended and collects its exit status, so that no zombie stays behind.
  void wait() {
    if (pid_ <= 0) return;
    ::waitpid(pid_, nullptr, 0);
    // After waitpid the system may give the number to another process, so it must not be signalled
    // again.
    pid_ = -1;
  }
  // Tells only that the spawn worked and the child was not yet collected; the process may have
  // ended by itself.
  [[nodiscard]] bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// A display that cannot be asked counts as one with no modifier held.
std::uint64_t flagsOrZero() { return platform::currentModifierFlags().value_or(0); }

// Waits until the server reports the flags, for at most five seconds.
std::uint64_t waitForFlags(std::uint64_t expected) {
  // Polls because a key press can show up in the server's state with a delay. A match on the first
  // read returns without sleeping; on a timeout the last flags read are returned, so a failed
  // check prints what the server really reported.
  std::uint64_t flags = flagsOrZero();
  for (int i = 0; i < 500 && flags != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    flags = flagsOrZero();
  }
  return flags;
}

// An Xvfb server of its own as DISPLAY (Xvfb picks a free display number),
// and xdotool to press keys. The server must not reset when its last client
// leaves: that would release the keys and make the next client wait.
class ModifierKeysTest : public PropertiesTest {
 protected:
  // The base class runs first because it clears DISPLAY and creates the scratch folders. A skip
  // returns from this function with server_ still null, which is how TearDown knows that there is
  // nothing to release.
  void SetUp() override {
    PropertiesTest::SetUp();
    const auto xvfb = findOnPath("Xvfb");
    if (!xvfb) GTEST_SKIP() << "Xvfb is not installed; the modifier keys need an X server";
    xdotool_ = findOnPath("xdotool");
    if (!xdotool_) GTEST_SKIP() << "xdotool is not installed; the modifier keys need it to press keys";
    std::array<int, 2> pipe{};
    ASSERT_EQ(::pipe(pipe.data()), 0);
    ::fcntl(pipe[0], F_SETFD, FD_CLOEXEC);
    // The server inherits the write end under the same number that "-displayfd" names, while the
    // read end was marked to close in the child.
    server_ = std::make_unique<Child>(*xvfb,
                                      std::vector<std::string>{"-displayfd", std::to_string(pipe[1]), "-noreset",
                                                               "-nolisten", "tcp", "-screen", "0", "320x240x24"},
                                      pipe[1]);
    // Also serves as the wait for start-up: Xvfb writes the display number once it accepts
    // connections.
    const std::string number = readLine(pipe[0]);
    ::close(pipe[0]);
    // An empty number means that the server ended early or sent nothing in time.
    ASSERT_TRUE(server_->started() && !number.empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
  }

  void TearDown() override {
    if (server_) {
      // A failed test may leave keys down. They are released while the server still runs and
      // DISPLAY still points to it.
      xdotool({"keyup", "shift", "ctrl", "alt", "super"});
      // Caps Lock toggles, so releasing the key does not clear it. It is pressed once more only if
      // it is on; otherwise this would switch it on.
      if ((flagsOrZero() & platform::NSEventModifierFlagCapsLock) != 0) xdotool({"key", "Caps_Lock"});
      EXPECT_EQ(waitForFlags(0), 0U) << "keys still down after the test";
      server_.reset();
    }
    PropertiesTest::TearDown();
  }

  // Reads single bytes and waits up to ten seconds for each. It stops at a newline, the end of the
  // data, an error or the timeout, and returns what came before, without the newline.
  static std::string readLine(int fd) {
    std::string line;
    pollfd ready{fd, POLLIN, 0};
    char c = 0;
    while (::poll(&ready, 1, 10000) == 1 && ::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  // Waits for the command to end, so consecutive key presses reach the server in the order of the
  // calls. Needs xdotool_ to be set, which SetUp ensures before it starts a server.
  void xdotool(const std::vector<std::string>& arguments) const { Child(*xdotool_, arguments).wait(); }

  std::optional<std::string> xdotool_;
  std::unique_ptr<Child> server_;
};

TEST_F(ModifierKeysTest, ShiftThenCapsLock) {
  EXPECT_EQ(waitForFlags(0), 0U);
  xdotool({"keydown", "shift"});
  // Asserted, since the exact list below makes sense only while Shift alone is held.
  ASSERT_EQ(waitForFlags(131072), 131072U);
  const Strings arguments = generatedProperties();
  // One property for the combined value and eight for single flags; the check keeps end() - 9
  // within the vector.
  ASSERT_GE(arguments.size(), 9U);
  EXPECT_EQ(Strings(arguments.end() - 9, arguments.end()),
            (Strings{"-DLaunchModifierFlags=131072", "-DLaunchModifierFlagCapsLock=false",
                     "-DLaunchModifierFlagShift=true", "-DLaunchModifierFlagControl=false",
                     "-DLaunchModifierFlagOption=false", "-DLaunchModifierFlagCommand=false",
                     "-DLaunchModifierFlagNumericPad=false", "-DLaunchModifierFlagHelp=false",
                     "-DLaunchModifierFlagFunction=false"}));

  xdotool({"key", "Caps_Lock"});
  // Shift is still down, so both bits add up: 131072 + 65536 = 196608.
  ASSERT_EQ(waitForFlags(196608), 196608U);
  auto values = propertyValues();
  EXPECT_EQ(values["LaunchModifierFlags"], "196608");
  EXPECT_EQ(values["LaunchModifierFlagCapsLock"], "true");
  EXPECT_EQ(values["LaunchModifierFlagShift"], "true");
  EXPECT_EQ(values["LaunchModifierFlagControl"], "false");
}

TEST_F(ModifierKeysTest, ControlOptionCommandAndNumLock) {
  xdotool({"keydown", "ctrl+alt"});
  // 0x40000 for Control and 0x80000 for Option together give 0xC0000.
  EXPECT_EQ(waitForFlags(0x40000 | 0x80000), 0xC0000U);
  // One command releases the old pair before it presses the next key, so the server ends with
  // Super alone.
  xdotool({"keyup", "ctrl+alt", "keydown", "super"});
  EXPECT_EQ(waitForFlags(0x100000), 0x100000U);
  xdotool({"keyup", "super"});
  // Num Lock is a modifier of its own in X; it is not the numeric pad flag.
  xdotool({"key", "Num_Lock"});
  EXPECT_EQ(waitForFlags(0), 0U);
  EXPECT_EQ(propertyValues()["LaunchModifierFlags"], "0");
  // Switches Num Lock off again. TearDown could not notice it, as it does not appear in the flags.
  xdotool({"key", "Num_Lock"});
}

TEST(ModifierFlagsOfXState, OptionAndCommandFollowTheModifierMapping) {
  constexpr unsigned long kAltL = 0xffe9;
  constexpr unsigned long kMetaL = 0xffe7;
  constexpr unsigned long kSuperL = 0xffeb;
  constexpr unsigned long kHyperL = 0xffed;
  constexpr unsigned long kNumLock = 0xff7f;
  constexpr unsigned long kLevel3Shift = 0xfe03;
  // Alt on Mod3, Super on Mod5, AltGr on Mod4: the usual Mod1 and Mod4
  // carry nothing of Option and Command here.
  const std::array<std::vector<unsigned long>, 8> moved = {
      {{}, {}, {}, {}, {kNumLock}, {kAltL, kMetaL}, {kLevel3Shift}, {kSuperL, kHyperL}}};
  struct Case {
    unsigned state;
    std::uint64_t flags;
  };
  // Bit i of the state belongs to entry i of the mapping. State 0x20 is bit 5, and entry 5 holds
  // the Alt keys, so Option results. Shift, Lock and Control have fixed bits and count although
  // their entries are empty. With all eight bits set the flags add up to 0x1F0000.
  const Case cases[] = {
      {0x0, 0},
      {0x1, 0x20000},                // Shift
      {0x2, 0x10000},                // Lock
      {0x4, 0x40000},                // Control
      {0x8, 0},                      // Mod1, empty here
      {0x10, 0},                     // Mod2, Num Lock
      {0x20, 0x80000},               // Mod3, Alt
      {0x40, 0},                     // Mod4, AltGr
      {0x80, 0x100000},              // Mod5, Super
      {0x100 | 0x1, 0x20000},        // a mouse button is no modifier
      {0xff, 0x10000 | 0x20000 | 0x40000 | 0x80000 | 0x100000},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::modifierFlagsOfXState(c.state, moved), c.flags) << c.state;

  // Meta counts as Option just as Alt does, so one modifier bit that carries Meta and Super yields
  // both flags.
  const std::array<std::vector<unsigned long>, 8> metaOnMod4 = {{{}, {}, {}, {kAltL}, {}, {}, {kMetaL, kSuperL}, {}}};
  EXPECT_EQ(platform::modifierFlagsOfXState(0x40, metaOnMod4), 0x80000U | 0x100000U);
}

TEST(ProgramArguments, ProcessSerialNumberFilter) {
  // Without a value for ignorePSN the key is left out of Info.plist, which must act like false.
  struct Case {
    std::optional<bool> ignorePSN;
    Strings arguments;
    Strings expected;
  };
  // What goes is "-psn_", exactly one digit, an underscore and at least one more digit, with
  // nothing before or after. So "-psn_10_4711" stays for its second digit and "-psn_0_" for its
  // missing number. The position in the list does not matter, and the order of the rest is kept.
  const Case cases[] = {
      {true, {"-psn_0_4711", "report.txt"}, {"report.txt"}},
      {true, {"-psn_10_4711"}, {"-psn_10_4711"}},
      {true, {"a", "-psn_0_1", "-psn_9_123456789", "b"}, {"a", "b"}},
      {true, {"-psn_0_", "-psn__1", "-psn_a_1", "x-psn_0_1", "-psn_0_1x", "-psn_0_1 ", "-PSN_0_1"},
       {"-psn_0_", "-psn__1", "-psn_a_1", "x-psn_0_1", "-psn_0_1x", "-psn_0_1 ", "-PSN_0_1"}},
      {false, {"-psn_0_4711", "report.txt"}, {"-psn_0_4711", "report.txt"}},
      {std::nullopt, {"-psn_0_4711"}, {"-psn_0_4711"}},
      {true, {}, {}},
  };
  const std::string dir = (std::filesystem::temp_directory_path() / "properties_test_psn").string();
  for (const Case& c : cases) {
    std::filesystem::create_directories(dir + "/Demo.app/Contents/MacOS");
    std::ofstream(dir + "/Demo.app/Contents/Info.plist")
        << plist(c.ignorePSN ? std::string("<key>IgnorePSN</key><") + (*c.ignorePSN ? "true" : "false") + "/>"
                             : std::string());
    LaunchState state{.bundle = platform::Bundle::forExecutable(dir + "/Demo.app/Contents/MacOS/launcher")};
    // The table is const, but argv needs writable characters, so the strings are copied. They must
    // not change while argv points into them.
    Strings arguments = c.arguments;
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    prepareProgramArguments(state, static_cast<int>(argv.size()), argv.data());
    Strings kept(state.programArguments.begin(), state.programArguments.end());
    EXPECT_EQ(kept, c.expected);
    // The launcher's own strings are passed on, not copies.
    if (!kept.empty() && kept == arguments) {
      // Both sides are character pointers, so this compares addresses and not text.
      EXPECT_EQ(state.programArguments.front(), argv.front());
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(ProgramArguments, IgnorePSNOfWrongTypeIsAnError) {
  const std::string dir = (std::filesystem::temp_directory_path() / "properties_test_psn_type").string();
  std::filesystem::create_directories(dir + "/Demo.app/Contents/MacOS");
  std::ofstream(dir + "/Demo.app/Contents/Info.plist") << plist("<key>IgnorePSN</key><string>yes</string>");
  LaunchState state{.bundle = platform::Bundle::forExecutable(dir + "/Demo.app/Contents/MacOS/launcher")};
  std::string argument = "-psn_0_1";
  char* argv[] = {argument.data()};
  try {
    prepareProgramArguments(state, 1, argv);
    // Reached only if no exception was thrown. The handler then checks that the reason names the
    // offending key.
    ADD_FAILURE() << "a string IgnorePSN was accepted";
  } catch (const platform::Exception& error) {
    EXPECT_NE(error.reason().find("IgnorePSN"), std::string::npos) << error.reason();
  }
  std::filesystem::remove_all(dir);
}

TEST(Environment, AppRootIsReplacedInEveryValue) {
  // Declared before the variables are set, so its destructor brings back their former state when
  // the test ends.
  const SavedEnvironment saved({"PROPS_RESOURCES", "PROPS_TWICE", "PROPS_PLAIN", "PROPS_ALMOST", "PROPS_EQUALS"});
  ::setenv("PROPS_RESOURCES", "$APP_ROOT/Contents/Resources", 1);
  ::setenv("PROPS_TWICE", "$APP_ROOT/lib:$APP_ROOT/ext", 1);
  ::setenv("PROPS_PLAIN", "/usr/lib", 1);
  ::setenv("PROPS_ALMOST", "$APP_ROO/x $APP_root", 1);
  ::setenv("PROPS_EQUALS", "a=$APP_ROOT=b", 1);
  // Counted before the rewrite, to compare with the number afterwards.
  const std::size_t count = [] {
    std::size_t n = 0;
    while (environ[n] != nullptr) ++n;
    return n;
  }();
  // The bundle path itself holds the placeholder: it is not expanded again.
  rewriteEnvironment("/Apps/My App.app/$APP_ROOT");
  EXPECT_STREQ(std::getenv("PROPS_RESOURCES"), "/Apps/My App.app/$APP_ROOT/Contents/Resources");
  EXPECT_STREQ(std::getenv("PROPS_TWICE"), "/Apps/My App.app/$APP_ROOT/lib:/Apps/My App.app/$APP_ROOT/ext");
  EXPECT_STREQ(std::getenv("PROPS_PLAIN"), "/usr/lib");
  // The placeholder must match in full and in case; similar text is left as it is.
  EXPECT_STREQ(std::getenv("PROPS_ALMOST"), "$APP_ROO/x $APP_root");
  EXPECT_STREQ(std::getenv("PROPS_EQUALS"), "a=/Apps/My App.app/$APP_ROOT=b");
  std::size_t after = 0;
  while (environ[after] != nullptr) ++after;
  // Values are replaced under their old names: no variable is added or lost.
  EXPECT_EQ(after, count);
}

class HeapTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::testing::overridePhysicalMemory(std::nullopt); }
};

TEST_F(HeapTest, PercentagesOfSixteenGibibytes) {
  // This is 16 * 2^30 bytes. Half of it is 8589934592, which divided by 1000000 and rounded gives
  // 8590, so the "m" amounts below are decimal megabytes.
  platform::testing::overridePhysicalMemory(17179869184);
  // The number is read as far as it parses: "12,5" stops at the comma and counts as 12, giving
  // 2062, while "1e2" is 100. Values below 1 or clearly above 200, text without a number and
  // options of another form stay unchanged. The upper bound has a small tolerance, between
  // 200.0001 and 200.0002.
  const std::pair<std::string, std::string> cases[] = {
      {"-Xmx50%", "-Xmx8590m"},
      {"-Xmx1%", "-Xmx172m"},
      {"-Xmx200%", "-Xmx34360m"},
      {"-Xmx12.5%", "-Xmx2147m"},
      {"-Xmx200.0001%", "-Xmx34360m"},
      {"-Xmx 50%", "-Xmx8590m"},
      {"-Xmx+50%", "-Xmx8590m"},
      {"-Xmx50abc%", "-Xmx8590m"},
      {"-Xmx12,5%", "-Xmx2062m"},
      {"-Xmx1e2%", "-Xmx17180m"},
      {"-Xmx0.5%", "-Xmx0.5%"},
      {"-Xmx%", "-Xmx%"},
      {"-Xmx250%", "-Xmx250%"},
      {"-Xmx200.0002%", "-Xmx200.0002%"},
      {"-Xmx-50%", "-Xmx-50%"},
      {"-Xmxnan%", "-Xmxnan%"},
      {"-Xmxabc%", "-Xmxabc%"},
      {"-Xmx512m", "-Xmx512m"},
      {"-Xms50%", "-Xms50%"},
      {"-XMX50%", "-XMX50%"},
      {"-Xmx50% ", "-Xmx50% "},
  };
  std::vector<std::string> options;
  for (const auto& entry : cases) options.push_back(entry.first);
  resolveHeapPercentages(options);
  for (std::size_t i = 0; i < options.size(); ++i) EXPECT_EQ(options[i], cases[i].second) << cases[i].first;
}

TEST_F(HeapTest, UnknownMemoryLeavesTheOption) {
  // Zero stands for an unknown amount; the percentage must then stay rather than become a heap of
  // size zero.
  platform::testing::overridePhysicalMemory(0);
  std::vector<std::string> options{"-Xmx50%"};
  resolveHeapPercentages(options);
  EXPECT_EQ(options, std::vector<std::string>{"-Xmx50%"});
}

TEST_F(HeapTest, RealMemoryIsAtMostThePhysicalMemory) {
  // The cast makes the multiplication 64 bits wide even where long has only 32.
  const std::int64_t machine = static_cast<std::int64_t>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGE_SIZE);
  const std::int64_t bytes = get_ram_size();
  EXPECT_GT(bytes, 0);
  // An upper bound and not an equality, because the reported amount may be lower than what the
  // machine has.
  EXPECT_LE(bytes, machine);
}

TEST(CgroupMemoryLimit, LowestLimitOnThePathToTheRoot) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "properties_test_cgroup";
  // Clears what an interrupted earlier run may have left, since the folder name is fixed.
  std::filesystem::remove_all(dir);
  const auto write = [&](const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((dir / relative).parent_path());
    std::ofstream(dir / relative) << text;
  };
  // The line that starts with "0::" is the version 2 entry, and its path is followed below the
  // root folder. The other line names a different path and must not be used.
  write("proc", "1:name=systemd:/elsewhere\n0::/user.slice/app.scope\n");
  write("root/user.slice/app.scope/memory.max", "max\n");
  write("root/user.slice/memory.max", "4294967296\n");
  write("root/memory.max", "8589934592\n");
  // "max" sets no limit at the innermost level, so the lowest number above it counts: 4294967296
  // from user.slice, not 8589934592 from the root.
  EXPECT_EQ(platform::cgroupMemoryLimit((dir / "proc").string(), (dir / "root").string()), 4294967296);

  write("root/user.slice/app.scope/memory.max", "1073741824\n");
  EXPECT_EQ(platform::cgroupMemoryLimit((dir / "proc").string(), (dir / "root").string()), 1073741824);

  write("root/user.slice/app.scope/memory.max", "max\n");
  write("root/user.slice/memory.max", "max\n");
  // Text that is no number counts as no limit, so nothing is left to report.
  write("root/memory.max", "garbage\n");
  EXPECT_EQ(platform::cgroupMemoryLimit((dir / "proc").string(), (dir / "root").string()), std::nullopt);

  // Without a "0::" line there is no path to follow, and the result is nullopt, as for a missing
  // file.
  write("proc", "4:memory:/only/version/one\n");
  EXPECT_EQ(platform::cgroupMemoryLimit((dir / "proc").string(), (dir / "root").string()), std::nullopt);
  EXPECT_EQ(platform::cgroupMemoryLimit((dir / "missing").string(), (dir / "root").string()), std::nullopt);
  std::filesystem::remove_all(dir);
}

}  // namespace
