#pragma once

#include <filesystem>
#include <optional>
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

// The JDK's feature release, such as 17, from its release file; nothing
// when it names none.
std::optional<int> featureRelease(const std::filesystem::path& jdk);

// The modules the jars need, as jdeps reports them, reading a multi-release
// jar as the runtime of that feature release does (its base version when
// nothing). Throws InputError when jdeps fails.
std::vector<std::string> modulesNeeded(const std::filesystem::path& jdk, const std::vector<std::filesystem::path>& jars,
                                       const std::vector<std::filesystem::path>& modulePath,
                                       std::optional<int> feature);

// A jlink image of the modules and what they require, with the class-data
// archive the JDK's own runtime starts from where the JDK can make one.
void linkRuntime(const std::filesystem::path& jdk, const std::vector<std::string>& modules,
                 const std::filesystem::path& home);

}  // namespace make_bundle
