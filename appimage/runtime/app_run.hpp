#pragma once

#include <string>
#include <vector>

#include "squashfs_image.hpp"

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

// Runs AppRun from the folder with the launch's arguments and APPIMAGE,
// APPDIR, ARGV0 and OWD set, handing it the termination signals; its exit
// status, or 128 + the signal that ended it.
int runAppRun(const std::string& appDir, const Launch& launch);

// A private folder the runtime made, removed when it goes: a mount point,
// empty once unmounted, or an extracted tree.
class PrivateFolder {
 public:
  enum class Kind { mountPoint, extraction };
  PrivateFolder(const std::string& prefix, Kind kind);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
  Kind kind_;
};

}  // namespace appimage
