#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/info_plist.hpp"
#include "model/request.hpp"
#include "package/appimage/appimage_plan.hpp"
#include "package/package_format.hpp"
#include "package/package_metadata.hpp"

namespace make_bundle {

// A file a package installs beside the bundle.
struct PackageFile {
  std::filesystem::path target;                 // absolute, in the installed system
  std::optional<std::filesystem::path> source;  // copied from here,
  std::optional<std::filesystem::path> linkTo;  // or a symbolic link to here,
  std::string text;                             // or this text
  bool compressed = false;                      // gzip'd, as manual pages are
};

PackageFile textFile(std::filesystem::path target, std::string text, bool compressed = false);
PackageFile copiedFile(std::filesystem::path target, std::filesystem::path source);
PackageFile linkFile(std::filesystem::path target, std::filesystem::path to);

struct PlannedPackage {
  const PackageFormat* format = nullptr;
  std::string architecture;    // as the format names the machine's
  std::filesystem::path path;  // the package file to write
  // A file the format writes beside the package, from it: the AppImage's
  // .zsync file.
  std::optional<std::filesystem::path> beside{};
};

// A start-up archive that serves the bundle only where it was made, which the
// package's copy of the bundle goes without.
struct ArchiveLeftOut {
  std::filesystem::path archive;  // in the bundle
  InfoEntries info;               // the bundle's Info.plist as it was without the archive
};

// What the packages of a bundle hold and where they go.
struct PackagePlan {
  PackageMetadata metadata;
  std::filesystem::path bundle;        // where it is installed: /opt/NAME/X.app
  std::vector<PackageFile> files;      // beside it: desktop entry, icons, MIME types, command, documents
  std::filesystem::path desktopEntry;  // the target of the desktop entry's file
  std::vector<PlannedPackage> packages;
  // Set when the bundle has no runtime of its own: the lowest Java major
  // version an installed one must have.
  std::optional<unsigned> installedJava;
  bool console = false;  // needs no Java desktop: a headless runtime does
  std::time_t made = 0;  // $SOURCE_DATE_EPOCH, else now: for dated documents
  // What the installed bundle needs outside it, which the packages that
  // own it on this machine provide.
  std::vector<std::filesystem::path> outside;
  // Set once the archive is made, when it would not serve the installed bundle.
  std::optional<ArchiveLeftOut> archiveLeftOut;
  std::optional<AppImagePlan> appImage;  // set for --package appimage
};

// Where the package installs a bundle: /opt/NAME/ and the bundle's own name.
std::filesystem::path installedBundle(const PackageMetadata& metadata, const std::filesystem::path& destination);

struct PackageInputs {
  std::string desktopEntry;          // naming the installed bundle and the icons' theme name
  std::string mimePackage;           // empty when the bundle declares no MIME types
  std::filesystem::path executable;  // the launcher in the installed bundle
  bool console = false;
  std::string appImageEntry;  // the AppImage's desktop entry
};

// Throws InputError naming the file when dpkg or rpm would refuse its name
// in a package: not UTF-8, or holding a control character.
void requirePackageableName(const std::filesystem::path& file);

// The same for each file and folder in folder, at any depth.
void requirePackageableFolder(const std::filesystem::path& folder);

// Checks the icons against the icon theme's sizes and lays out the files;
// writes nothing. Throws InputError for an icon the theme has no place for or
// a package tool that is not installed.
PackagePlan planPackages(const BundleRequest& request, PackageMetadata metadata, const PackageInputs& inputs);

}  // namespace make_bundle
