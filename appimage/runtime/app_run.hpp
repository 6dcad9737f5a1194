#pragma once

#include <optional>
#include <string>
#include <vector>

#include "squashfs_image.hpp"
#include "system.hpp"

namespace appimage {

// What the application is started with besides its folder.
struct Launch {
  std::string appImage;  // the AppImage's absolute path
  std::string argv0;     // the runtime's argument 0, as it came
  std::vector<std::string> arguments;
};

// Throws RuntimeError unless the image's AppRun is a file inside it, itself
// or through links that stay inside.
void checkAppRun(SquashfsImage& image);

// A private folder the runtime made, removed when it goes: a mount point,
// empty once unmounted, or an extracted tree. A janitor removes it should
// the runtime be killed.
class PrivateFolder {
 public:
  PrivateFolder(const std::string& prefix, system::FolderKind kind);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] const system::Janitor& janitor() const { return *janitor_; }

 private:
  std::string path_;
  system::FolderKind kind_;
  std::optional<system::Janitor> janitor_;
};

// Runs AppRun from the folder with the launch's arguments and APPIMAGE,
// APPDIR, ARGV0 and OWD set, handing it the termination signals; its exit
// status, or 128 + the signal that ended it.
int runAppRun(const PrivateFolder& appDir, const Launch& launch);

}  // namespace appimage
