#include "bundle/output_place.hpp"

#include <string>
#include <system_error>

#include "model/tool_error.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// The path as given, made absolute, and the path with the links of its
// folders followed, as the launcher sees it.
fs::path resolved(const fs::path& path) {
  const fs::path absolute = fs::absolute(path).lexically_normal();
  std::error_code error;
  const fs::path folder = fs::weakly_canonical(absolute.parent_path(), error);
  return error ? absolute : folder / absolute.filename();
}

bool isWithinFolder(const fs::path& path, const fs::path& folder) {
  const auto relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// The launcher builds the class path from the bundle's path, and ':' would
// split it, so it refuses to start from such a path.
void refuseColon(const fs::path& destination) {
  for (const auto& path : {fs::absolute(destination).lexically_normal(), resolved(destination)}) {
    if (path.string().find(':') != std::string::npos) {
      throw InputError(path.string() + " holds ':', and a bundle cannot start from such a path");
    }
  }
}

// The copy of a folder would take in the bundle being made.
void refuseInsideCopied(const BundleRequest& request, const fs::path& folder, const std::string& what) {
  std::error_code error;
  const fs::path copied = fs::weakly_canonical(fs::absolute(folder), error);
  if (!error && isWithinFolder(resolved(request.destination), copied)) {
    throw InputError(request.destination.string() + " is inside " + what + " " + folder.string() +
                     " that the bundle copies");
  }
}

// Replacing the bundle would take the entry away with the old one.
void refuseEntryInside(const BundleRequest& request) {
  if (!request.desktopEntry) return;
  if (isWithinFolder(resolved(*request.desktopEntry), resolved(request.destination))) {
    throw InputError("the desktop entry " + request.desktopEntry->string() + " is inside the bundle");
  }
}

// A package folder at the bundle's place would stand where the bundle goes,
// and one inside it would go with the bundle when it is replaced.
void refusePackageFolderInside(const BundleRequest& request) {
  if (request.package.formats.empty() || !request.package.folder) return;
  const fs::path& folder = *request.package.folder;
  // The folder with every link followed, as the packages are written there;
  // the bundle takes the place of a link at its own path.
  std::error_code error;
  fs::path place = fs::weakly_canonical(fs::absolute(folder), error);
  if (error) place = resolved(folder);
  const fs::path bundle = resolved(request.destination);
  if (place == bundle) {
    throw InputError("--package-dir " + folder.string() +
                     " is the bundle's own path; give a folder outside the bundle");
  }
  if (isWithinFolder(place, bundle)) {
    throw InputError("--package-dir " + folder.string() + " is inside the bundle " + request.destination.string() +
                     "; give a folder outside the bundle");
  }
}

}  // namespace

void checkOutputPlace(const BundleRequest& request) {
  refuseColon(request.destination);
  if (request.runtime == RuntimeChoice::copy) refuseInsideCopied(request, request.runtimeSource, "the runtime");
  if (request.input) refuseInsideCopied(request, *request.input, "the application's folder");
  refuseEntryInside(request);
  refusePackageFolderInside(request);
}

void checkReplaceable(const fs::path& destination) {
  std::error_code error;
  if (!fs::is_directory(destination, error) || !fs::is_regular_file(destination / "Contents/Info.plist", error)) {
    throw InputError(destination.string() + " is not a bundle (a folder with Contents/Info.plist); --force " +
                     "replaces only a bundle");
  }
}

}  // namespace make_bundle
