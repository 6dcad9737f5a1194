#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace make_bundle {

// What an AppImage of the bundle holds besides the bundle, beyond what its
// packages do.
struct AppImagePlan {
  std::filesystem::path runtime;                 // the AppImage runtime the tool carries
  std::filesystem::path executable;              // AppRun's target, in the bundle
  std::string desktopEntry;                      // the AppDir's, whose Exec starts AppRun
  std::optional<std::filesystem::path> icon;     // the AppDir's, which its desktop entry names
  std::optional<std::filesystem::path> dirIcon;  // .DirIcon's, a PNG where one is given
  std::optional<std::string> updateInformation;
};

}  // namespace make_bundle
