#pragma once

#include <filesystem>
#include <span>
#include <string_view>

namespace make_bundle {

// The libraries an AppImage leaves to the system, by file name (soname):
// those every Linux desktop has, and those that must be the system's own to
// work with it.
std::span<const std::string_view> systemLibraries();

// Where in the AppDir the libraries it carries go.
inline constexpr const char* kAppDirLibraries = "usr/lib";

// Copies into appDir/usr/lib each library that the ELF files in appDir need,
// directly or through the copies, which neither lies in appDir nor is one of
// the system's, as this machine's loader finds it; and gives each file that
// needs one a run path to them, relative to its own folder. Throws
// InputError naming a library this machine lacks.
void carryLibraries(const std::filesystem::path& appDir);

}  // namespace make_bundle
