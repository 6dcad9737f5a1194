#include "platform/standard_folders.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/saved_environment.hpp"
#include "support/temporary_folder.hpp"

namespace {

using platform::searchPathForDirectoriesInDomains;
using Paths = std::vector<std::string>;

// A scratch home folder with the XDG variables cleared for the test and
// restored afterwards.
class StandardFoldersTest : public ::testing::Test {
 protected:
  // Clearing comes before HOME is set, because HOME is among the saved names and would be removed
  // again.
  void SetUp() override {
    saved_.unsetAll();
    std::filesystem::create_directories(home_);
    ::setenv("HOME", home_.c_str(), 1);
  }

  // An empty configHome stands for the default place, .config below the home folder. An existing
  // file is replaced.
  void writeUserDirs(const std::string& text, const std::string& configHome = "") const {
    const std::string folder = configHome.empty() ? home_ + "/.config" : configHome;
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/user-dirs.dirs") << text;
  }

  static Paths user(platform::SearchPathDirectory directory) {
    return searchPathForDirectoriesInDomains(directory, platform::NSUserDomainMask, true);
  }

  // Declared first, so it is destroyed last: the old values return after the scratch folder is
  // gone.
  test_support::SavedEnvironment saved_{
      {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}};
  test_support::TemporaryFolder folder_{"standard_folders_test"};
  // Built from folder_, so it must stay declared after it.
  const std::string home_ = folder_ / "home/ann";
};

TEST_F(StandardFoldersTest, UserDomainDefaultsWithoutSettings) {
  const std::pair<platform::SearchPathDirectory, std::string> cases[] = {
      {platform::NSLibraryDirectory, "/.local/share"},
      {platform::NSApplicationSupportDirectory, "/.local/share"},
      {platform::NSCachesDirectory, "/.cache"},
      {platform::NSAutosavedInformationDirectory, "/.local/state"},
      {platform::NSApplicationDirectory, "/Applications"},
      {platform::NSDocumentDirectory, "/Documents"},
      {platform::NSDesktopDirectory, "/Desktop"},
      {platform::NSDownloadsDirectory, "/Downloads"},
      {platform::NSMoviesDirectory, "/Videos"},
      {platform::NSMusicDirectory, "/Music"},
      {platform::NSPicturesDirectory, "/Pictures"},
      {platform::NSSharedPublicDirectory, "/Public"},
  };
  for (const auto& [directory, path] : cases) EXPECT_EQ(user(directory), Paths{home_ + path}) << directory;
  EXPECT_EQ(user(platform::NSUserDirectory), Paths{});
}

TEST_F(StandardFoldersTest, BaseDirectoryVariablesOnlyWhenAbsolute) {
  ::setenv("XDG_DATA_HOME", "/srv/data/", 1);
  ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
  ::setenv("XDG_STATE_HOME", "", 1);
  EXPECT_EQ(user(platform::NSLibraryDirectory), Paths{"/srv/data"});
  EXPECT_EQ(user(platform::NSApplicationSupportDirectory), Paths{"/srv/data"});
  EXPECT_EQ(user(platform::NSCachesDirectory), Paths{home_ + "/.cache"});
  EXPECT_EQ(user(platform::NSAutosavedInformationDirectory), Paths{home_ + "/.local/state"});
}

TEST_F(StandardFoldersTest, UserDirsFileForms) {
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
  EXPECT_EQ(user(platform::NSMoviesDirectory), Paths{home_ + "/Videos"});
  EXPECT_EQ(user(platform::NSMusicDirectory), Paths{home_ + "/Musik"});
  // Neither "$HOME/…" nor absolute: not a value the file may hold.
  EXPECT_EQ(user(platform::NSPicturesDirectory), Paths{home_ + "/Pictures"});
  // The shell that sources the file keeps the last assignment.
  EXPECT_EQ(user(platform::NSSharedPublicDirectory), Paths{home_ + "/Second"});
}

TEST_F(StandardFoldersTest, FolderSetToHomeIsSwitchedOff) {
  writeUserDirs(
      "XDG_DESKTOP_DIR=\"$HOME\"\n"
      "XDG_DOWNLOAD_DIR=\"$HOME/\"\n"
      "XDG_MUSIC_DIR=\"" +
      home_ +
      "\"\n"
      "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
  EXPECT_EQ(user(platform::NSDesktopDirectory), Paths{});
  EXPECT_EQ(user(platform::NSDownloadsDirectory), Paths{});
  EXPECT_EQ(user(platform::NSMusicDirectory), Paths{});
  EXPECT_EQ(user(platform::NSPicturesDirectory), Paths{home_ + "/Pictures"});
}

TEST_F(StandardFoldersTest, UserDirsFileFollowsConfigHome) {
  const std::string config = folder_ / "config";
  writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n", config);
  writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Ignored\"\n");
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(user(platform::NSDocumentDirectory), Paths{home_ + "/Elsewhere"});
}

TEST_F(StandardFoldersTest, UnreadableUserDirsFileGivesDefaults) {
  std::filesystem::create_directories(home_ + "/.config/user-dirs.dirs");
  EXPECT_EQ(user(platform::NSDocumentDirectory), Paths{home_ + "/Documents"});
}

TEST_F(StandardFoldersTest, LocalDomainAndDomainOrder) {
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
  EXPECT_EQ(searchPathForDirectoriesInDomains(platform::NSCachesDirectory, platform::NSAllDomainsMask, true),
            (Paths{home_ + "/.cache", "/var/cache"}));
  EXPECT_EQ(searchPathForDirectoriesInDomains(platform::NSLibraryDirectory,
                                              platform::NSSystemDomainMask | platform::NSNetworkDomainMask, true),
            Paths{});
}

TEST_F(StandardFoldersTest, WithoutTildeExpansionHomeIsAbbreviated) {
  ::setenv("XDG_DATA_HOME", "/srv/data", 1);
  ::setenv("HOME", (home_ + "/").c_str(), 1);
  EXPECT_EQ(searchPathForDirectoriesInDomains(platform::NSDocumentDirectory, platform::NSUserDomainMask, false),
            Paths{"~/Documents"});
  EXPECT_EQ(searchPathForDirectoriesInDomains(platform::NSLibraryDirectory, platform::NSUserDomainMask, false),
            Paths{"/srv/data"});
  // A sibling whose name starts like the home folder is not inside it.
  writeUserDirs("XDG_MUSIC_DIR=\"" + home_ + "x/Music\"\n");
  EXPECT_EQ(searchPathForDirectoriesInDomains(platform::NSMusicDirectory, platform::NSUserDomainMask, false),
            Paths{home_ + "x/Music"});
}

}  // namespace
