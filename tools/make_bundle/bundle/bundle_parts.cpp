/*
 * Finds the prebuilt files the tool carries by locating the running executable, deriving one parts
 * folder from it, and returning a path only once it leads to a regular file.
 */
#include "bundle/bundle_parts.hpp"

#include <system_error>

#include "model/tool_error.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

fs::path partsFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) throw InputError("cannot find the tool's own folder: " + error.message());
  // Compares file identity, not spelling. If the build binary does not exist, equivalent sets
  // error and returns false, so the installed layout applies.
  return fs::equivalent(self, MAKE_BUNDLE_BUILD_BINARY, error)
             ? fs::path(MAKE_BUNDLE_BUILD_PARTS)
             : (self.parent_path() / MAKE_BUNDLE_INSTALLED_PARTS).lexically_normal();
}

}  // namespace

BundleParts findBundleParts() {
  const fs::path folder = partsFolder();
  const BundleParts parts{folder / "launcher", folder / "java_home", folder / "libhostbridge.so"};
  for (const auto& part : {parts.launcher, parts.javaHome, parts.hostBridge}) {
    if (!fs::is_regular_file(part)) throw InputError("the tool's installation lacks " + part.string());
  }
  return parts;
}

fs::path findAppImageRuntime() {
  const fs::path runtime = partsFolder() / "appimage-runtime";
  // Checked apart from findBundleParts, so a missing AppImage runtime stops only callers that ask
  // for it.
  if (!fs::is_regular_file(runtime)) {
    throw InputError("the tool's installation lacks " + runtime.string() + ", the AppImage runtime");
  }
  return runtime;
}

}  // namespace make_bundle
