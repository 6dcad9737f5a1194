#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace make_bundle {

// The home of the bundle's runtime, where the launcher looks for libjli.so.
std::filesystem::path runtimeHome(const std::filesystem::path& bundle);

// Throws InputError unless the folder holds libjli.so where the launcher
// looks for it in an installed runtime.
void requireJavaLauncherLibrary(const std::filesystem::path& runtime);

// Copies a runtime so that the bundle depends on nothing outside it: a link
// into the runtime (or into a folder copied for a link) becomes a relative
// link in the copy, any other link is copied as what it leads to. Throws
// InputError naming the first file that cannot be copied, or that is not a
// file, folder or link.
void copyRuntime(const std::filesystem::path& runtime, const std::filesystem::path& home);

// The modules the jars need, as jdeps reports them.
std::vector<std::string> modulesNeeded(const std::filesystem::path& jdk, const std::vector<std::filesystem::path>& jars,
                                       const std::vector<std::filesystem::path>& modulePath);

// A jlink image of the modules and what they require.
void linkRuntime(const std::filesystem::path& jdk, const std::vector<std::string>& modules,
                 const std::filesystem::path& home);

}  // namespace make_bundle
