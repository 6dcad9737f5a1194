/*
 * Checks which folders searchPathForDirectoriesInDomains gives for a kind of directory and a set
 * of domains. Before each test the fixture points HOME at a scratch folder and clears the XDG
 * variables, so an answer depends on what the test then sets or writes to user-dirs.dirs. The
 * table of defaults holds expectations for both back ends; the other tests are about XDG rules or
 * Linux folders and are skipped under GNUstep.
 */
#include "platform/standard_folders.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/flavour.hpp"
#include "support/saved_environment.hpp"
#include "support/temporary_folder.hpp"

namespace {

using platform::searchPathForDirectoriesInDomains;
using Paths = std::vector<std::string>;

const bool kGnustep = test_support::isFlavour("gnustep");

// GNUstep keeps its own folders below the home folder the tests give it
// (GNUSTEP_CONFIG_FILE), and the user's documents below the password
// database's home folder, whatever HOME says.
std::string gnustepHome() {
  // Read from a variable of its own because the fixture overwrites HOME. The null check is needed,
  // as a std::string cannot be made from a null pointer.
  const char* home = std::getenv("TEST_OWN_HOME");
  return home != nullptr ? std::string(home) + "/GNUstep" : std::string();
}

constexpr const char* kXdgOnly = "the XDG settings are the Linux back end's; GNUstep has settings of its own";

std::string passwordHome() {
  // Gives null when the user ID has no entry in the password database, which can happen in a
  // container.
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr ? entry->pw_dir : "";
}

// A scratch home folder with the XDG variables cleared for the test and
// restored afterwards.
class StandardFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // HOME is among the names that saved_ was given, so the scratch value is set only after this
    // call.
    saved_.unsetAll();
    std::filesystem::create_directories(home_);
    ::setenv("HOME", home_.c_str(), 1);
  }

  // An empty configHome means .config below the scratch home. A test that passes another folder
  // must point XDG_CONFIG_HOME there itself. The stream is a temporary and closes at the end of
  // its statement, so the text is in the file before a lookup reads it.
  void writeUserDirs(const std::string& text, const std::string& configHome = "") const {
    const std::string folder = configHome.empty() ? home_ + "/.config" : configHome;
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/user-dirs.dirs") << text;
  }

  static Paths user(platform::SearchPathDirectory directory) {
    return searchPathForDirectoriesInDomains(directory, platform::NSUserDomainMask, true);
  }

  test_support::SavedEnvironment saved_{
      {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}};
  test_support::TemporaryFolder folder_{"standard_folders_test"};
  // Must stay below folder_, since members are initialised in the order of their declaration and
  // this one is built from it.
  const std::string home_ = folder_ / "home/ann";
};

TEST_F(StandardFoldersTest, UserDomainDefaultsWithoutSettings) {
  struct Case {
    platform::SearchPathDirectory directory;
    std::string xdg;    // below HOME
    std::string cocoa;  // "G" for GNUstep's folder, "P" for the password database's home
  };
  const Case cases[] = {
      {platform::NSLibraryDirectory, "/.local/share", "G/Library"},
      {platform::NSApplicationSupportDirectory, "/.local/share", "G/Library/ApplicationSupport"},
      {platform::NSCachesDirectory, "/.cache", "G/Library/Caches"},
      {platform::NSAutosavedInformationDirectory, "/.local/state", ""},
      {platform::NSApplicationDirectory, "/Applications", "G/Applications"},
      {platform::NSDocumentDirectory, "/Documents", "P/Documents"},
      {platform::NSDesktopDirectory, "/Desktop", "P/Desktop"},
      {platform::NSDownloadsDirectory, "/Downloads", "P/Downloads"},
      {platform::NSMoviesDirectory, "/Videos", "P/Videos"},
      {platform::NSMusicDirectory, "/Music", "P/Music"},
      {platform::NSPicturesDirectory, "/Pictures", "P/Images"},
      {platform::NSSharedPublicDirectory, "/Public", ""},
  };
  for (const Case& c : cases) {
    // Under GNUstep the first letter picks the base folder and the rest is appended to it:
    // "P/Images" becomes the password database's home folder plus "/Images". An empty entry
    // expects no folder at all.
    Paths expected{home_ + c.xdg};
    if (kGnustep) {
      expected.clear();
      if (!c.cocoa.empty())
        expected.push_back((c.cocoa[0] == 'G' ? gnustepHome() : passwordHome()) + c.cocoa.substr(1));
    }
    EXPECT_EQ(user(c.directory), expected) << c.directory;
  }
}

TEST_F(StandardFoldersTest, BaseDirectoryVariablesOnlyWhenAbsolute) {
  if (kGnustep) GTEST_SKIP() << kXdgOnly;
  ::setenv("XDG_DATA_HOME", "/srv/data/", 1);
  ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
  ::setenv("XDG_STATE_HOME", "", 1);
  // The slash at the end of the variable's value is dropped, and both kinds of directory follow
  // the same variable.
  EXPECT_EQ(user(platform::NSLibraryDirectory), Paths{"/srv/data"});
  EXPECT_EQ(user(platform::NSApplicationSupportDirectory), Paths{"/srv/data"});
  // A relative value and an empty one count as not set, so the defaults below the home folder
  // apply.
  EXPECT_EQ(user(platform::NSCachesDirectory), Paths{home_ + "/.cache"});
  EXPECT_EQ(user(platform::NSAutosavedInformationDirectory), Paths{home_ + "/.local/state"});
}

TEST_F(StandardFoldersTest, UserDirsFileForms) {
  if (kGnustep) GTEST_SKIP() << kXdgOnly;
  // The lines cover indentation, escaped quotes, a trailing comment, an unquoted value and both
  // spellings of the HOME variable. XDG_DESKTOP_DIRX comes after the real desktop line, so
  // matching only the start of a name would let it win.
  writeUserDirs(
      "# This file is written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
      "  XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"/\"   # trailing comment\n"
      "XDG_DOWNLOAD_DIR=/srv/downloads\n"
      "#XDG_VIDEOS_DIR=\"$HOME/Commented\"\n"
      "XDG_MUSIC_DIR=\"${HOME}/Musik\"\n"
      "XDG_PICTURES_DIR=\"Bilder\"\n"
      "XDG_PUBLICSHARE_DIR=\"$HOME/First\"\n"
      "XDG_PUBLICSHARE_DIR=\"$HOME/Second\"\n"
      "XDG_DESKTOP_DIRX=\"$HOME/Wrong\"\n"
      "XDG_VIDEOS_DIR=\"$HOMEWORK/Films\"\n");
  EXPECT_EQ(user(platform::NSDesktopDirectory), Paths{home_ + "/Schreibtisch"});
  EXPECT_EQ(user(platform::NSDocumentDirectory), Paths{home_ + "/My \"Docs\""});
  EXPECT_EQ(user(platform::NSDownloadsDirectory), Paths{"/srv/downloads"});
  // The first line for this folder is commented out, and the second begins with another variable,
  // HOMEWORK, not with HOME and a slash, so the default remains.
  EXPECT_EQ(user(platform::NSMoviesDirectory), Paths{home_ + "/Videos"});
  EXPECT_EQ(user(platform::NSMusicDirectory), Paths{home_ + "/Musik"});
  // Neither "$HOME/…" nor absolute: not a value the file may hold.
  EXPECT_EQ(user(platform::NSPicturesDirectory), Paths{home_ + "/Pictures"});
  // The shell that sources the file keeps the last assignment.
  EXPECT_EQ(user(platform::NSSharedPublicDirectory), Paths{home_ + "/Second"});
}

TEST_F(StandardFoldersTest, FolderSetToHomeIsSwitchedOff) {
  if (kGnustep) GTEST_SKIP() << kXdgOnly;
  // The home folder is given as the bare variable, with a slash at its end and as a literal path;
  // all three have to be recognised as the same folder.
  writeUserDirs(
      "XDG_DESKTOP_DIR=\"$HOME\"\n"
      "XDG_DOWNLOAD_DIR=\"$HOME/\"\n"
      "XDG_MUSIC_DIR=\"" +
      home_ +
      "\"\n"
      "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
  // Switched off means an empty list, neither the home folder nor the default.
  EXPECT_EQ(user(platform::NSDesktopDirectory), Paths{});
  EXPECT_EQ(user(platform::NSDownloadsDirectory), Paths{});
  EXPECT_EQ(user(platform::NSMusicDirectory), Paths{});
  EXPECT_EQ(user(platform::NSPicturesDirectory), Paths{home_ + "/Pictures"});
}

TEST_F(StandardFoldersTest, UserDirsFileFollowsConfigHome) {
  if (kGnustep) GTEST_SKIP() << kXdgOnly;
  const std::string config = folder_ / "config";
  writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n", config);
  // Written to the default place as a decoy: its folder would show up if the lookup still read
  // .config below the home folder.
  writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Ignored\"\n");
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(user(platform::NSDocumentDirectory), Paths{home_ + "/Elsewhere"});
}

TEST_F(StandardFoldersTest, UnreadableUserDirsFileGivesDefaults) {
  if (kGnustep) GTEST_SKIP() << kXdgOnly;
  // A directory stands where the file should be, so reading it fails even for root, whom
  // permission bits would not stop.
  std::filesystem::create_directories(home_ + "/.config/user-dirs.dirs");
  EXPECT_EQ(user(platform::NSDocumentDirectory), Paths{home_ + "/Documents"});
}

TEST_F(StandardFoldersTest, LocalDomainAndDomainOrder) {
  if (kGnustep) GTEST_SKIP() << kXdgOnly;
  const std::pair<platform::SearchPathDirectory, Paths> local[] = {
      {platform::NSLibraryDirectory, {"/usr/local/share"}},
      {platform::NSApplicationSupportDirectory, {"/usr/local/share"}},
      {platform::NSCachesDirectory, {"/var/cache"}},
      {platform::NSApplicationDirectory, {"/opt"}},
      {platform::NSUserDirectory, {"/home"}},
      {platform::NSDocumentDirectory, {}},
  };
  for (const auto& [directory, paths] : local) {
    EXPECT_EQ(searchPathForDirectoriesInDomains(directory, platform::NSLocalDomainMask, true), paths) << directory;
  }
  // The user's folder comes before the local one. The parentheses around the expected list are
  // needed because the macro would otherwise split its arguments at the comma between the braces.
  EXPECT_EQ(searchPathForDirectoriesInDomains(platform::NSCachesDirectory, platform::NSAllDomainsMask, true),
            (Paths{home_ + "/.cache", "/var/cache"}));
  // The system and network domains add nothing, so a mask of these two gives an empty list.
  EXPECT_EQ(searchPathForDirectoriesInDomains(platform::NSLibraryDirectory,
                                              platform::NSSystemDomainMask | platform::NSNetworkDomainMask, true),
            Paths{});
}

TEST_F(StandardFoldersTest, WithoutTildeExpansionHomeIsAbbreviated) {
  if (kGnustep) GTEST_SKIP() << kXdgOnly;
  ::setenv("XDG_DATA_HOME", "/srv/data", 1);
  ::setenv("HOME", (home_ + "/").c_str(), 1);
  // HOME ends in a slash here, and the abbreviation must still keep the separator: "~/Documents",
  // not "~Documents".
  EXPECT_EQ(searchPathForDirectoriesInDomains(platform::NSDocumentDirectory, platform::NSUserDomainMask, false),
            Paths{"~/Documents"});
  EXPECT_EQ(searchPathForDirectoriesInDomains(platform::NSLibraryDirectory, platform::NSUserDomainMask, false),
            Paths{"/srv/data"});
  // A sibling whose name starts like the home folder is not inside it.
  writeUserDirs("XDG_MUSIC_DIR=\"" + home_ + "x/Music\"\n");
  // With a home folder ending in "ann" this path goes through "annx". Comparing only the leading
  // characters would turn it into "~x/Music".
  EXPECT_EQ(searchPathForDirectoriesInDomains(platform::NSMusicDirectory, platform::NSUserDomainMask, false),
            Paths{home_ + "x/Music"});
}

}  // namespace
