#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "package/package_plan.hpp"

namespace make_bundle {

// A package's folders and programs, and its other files.
inline constexpr std::filesystem::perms kPackageProgram =
    std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
    std::filesystem::perms::others_read | std::filesystem::perms::others_exec;
inline constexpr std::filesystem::perms kPackageData =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read |
    std::filesystem::perms::others_read;

// Lays out under root what the package installs: the finished bundle at its
// place under /opt (without the start-up archive the plan leaves out), the
// plan's files beside it and the format's own, with the permissions a
// package's files have (0755 for folders and programs, 0644 for the rest,
// shared libraries included). Throws InputError naming what cannot be
// written.
void stagePackageTree(const PackagePlan& plan, const std::vector<PackageFile>& formatFiles,
                      const std::filesystem::path& bundle, const std::filesystem::path& root);

// Whether the file's name is a shared library's: NAME.so or NAME.so.VERSION.
bool isSharedLibrary(const std::filesystem::path& file);

// The ELF files under root, in a stable order: what links against the
// system's libraries.
std::vector<std::filesystem::path> elfFiles(const std::filesystem::path& root);

// What the tree takes once installed, in KiB, as dpkg counts it: each file
// rounded up to a whole KiB, one for each folder and link.
std::uint64_t installedKibibytes(const std::filesystem::path& root);

// The bytes gzip'd at the highest level, with no name or time in the header,
// so the same text gives the same file.
std::string gzipped(std::string_view bytes);

}  // namespace make_bundle
