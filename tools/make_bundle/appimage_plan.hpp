#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace make_bundle {

// What an AppImage of the bundle holds besides the bundle, beyond what its
// packages do.
struct AppImagePlan {
  std::filesystem::path runtime;              // the AppImage runtime the tool carries
  std::filesystem::path executable;           // AppRun's target, in the bundle
  std::string desktopEntry;                   // the AppDir's, whose Exec starts AppRun
  std::optional<std::filesystem::path> icon;  // the AppDir's and .DirIcon's
  std::optional<std::string> updateInformation;
};

}  // namespace make_bundle
