#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "appimage_plan.hpp"
#include "command_line.hpp"
#include "package_metadata.hpp"
#include "package_plan.hpp"

namespace make_bundle {

// The machine as AppImages' names give it, the kernel's name for it
// (x86_64, aarch64).
std::string appImageArchitecture();

// NAME-VERSION-ARCH.AppImage.
std::string appImageFileName(const PackageMetadata& metadata, const std::string& architecture);

// Finds the runtime and the tools an AppImage is made with and chooses its
// icon: an SVG, else the largest image. Throws InputError naming what is
// missing.
AppImagePlan planAppImage(const BundleRequest& request, const PackageInputs& inputs,
                          const std::filesystem::path& installedBundle);

// Makes the AppImage of the finished bundle: an AppDir in work holding the
// bundle (without the start-up archive the plan leaves out), AppRun, the
// desktop entry, the icon and .DirIcon at its top, the icons and MIME types
// where the packages install them, and the libraries it carries; squashed
// with mksquashfs behind the runtime, its update information in the
// runtime's .upd_info section. Writes output, and zsync when the package
// has update information. Throws InputError when it cannot.
void makeAppImage(const PackagePlan& plan, const PlannedPackage& package, const std::filesystem::path& bundle,
                  const std::filesystem::path& work, const std::filesystem::path& output,
                  const std::optional<std::filesystem::path>& zsync);

}  // namespace make_bundle
