#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/startup_archive.hpp"
#include "bundle/bundle_parts.hpp"
#include "desktop/mime_handlers.hpp"
#include "java/splash_image.hpp"
#include "model/info_plist.hpp"
#include "model/request.hpp"
#include "package/package_plan.hpp"
#include "runtime/linked_runtime.hpp"

namespace make_bundle {

// A file the bundle gets as it is.
struct PlannedFile {
  std::filesystem::path source;
  std::filesystem::path target;  // in the bundle
};

// What a runtime of the bundle's own is made from.
struct PlannedRuntime {
  RuntimeChoice choice = RuntimeChoice::installed;
  std::filesystem::path source;   // the runtime to copy
  LinkedApplication application;  // what a runtime image must start
};

// The kind of the outside files that are desktop entries.
inline constexpr const char* kDesktopEntryKind = "desktop entry";

// A file of the desktop's, beside the bundle.
struct PlannedOutsideFile {
  std::filesystem::path path;
  std::string text;
  const char* kind;  // what it is, for messages
};

struct DesktopCaches {
  std::filesystem::path entry;
  bool entryHasMimeTypes = false;
  std::optional<std::filesystem::path> mimePackage;
  std::vector<KeptDefault> keptDefaults;  // for the user's mimeapps.list
};

// Everything the bundle and its desktop entries will hold, found and checked
// before anything is written.
struct BundlePlan {
  std::filesystem::path destination;
  bool replace = false;
  bool quiet = false;
  std::string name;        // CFBundleName
  std::string executable;  // in Contents/MacOS
  std::string mainClass;
  std::string windowClass;        // the desktop entries' StartupWMClass
  bool windowClassGiven = false;  // by --window-class, rather than from the main class
  std::vector<PlannedFile> files;
  std::vector<PlannedFile> folders;                  // likewise, copied as the application's folder is
  std::optional<std::filesystem::path> application;  // a folder that becomes Contents/Java
  PlannedRuntime runtime;
  std::string runtimeLine;  // said once the work starts: the installed runtime the bundle starts on here
  InfoEntries info;
  std::string launchTexts;  // Contents/Resources/en.lproj/Localizable.strings
  std::string mimePackage;  // Contents/Resources/mime.xml when the bundle declares MIME types
  std::optional<SplashImage> splash;
  // Placed once the bundle is: the MIME package, then the entries naming its
  // types.
  std::vector<PlannedOutsideFile> outside;
  // After --install, the desktop's caches of the installed entry and types.
  std::optional<DesktopCaches> caches;
  std::optional<TrainingPlan> archive;
  std::optional<PackagePlan> package;  // made of the finished bundle
};

// Reads the request's jars, manifests and icon and decides what goes where.
// Writes nothing. Throws UsageError when the training run's options do not
// go with the rest, InputError when an input cannot make the bundle.
BundlePlan plan(const BundleRequest& request, const BundleParts& parts);

}  // namespace make_bundle
