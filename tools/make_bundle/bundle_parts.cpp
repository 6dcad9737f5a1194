/*
 * Resolves the running executable through /proc, picks a layout by where it lies, and checks the
 * chosen paths before returning them.
 */
#include "bundle_parts.hpp"

#include <system_error>

#include "tool_error.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

BundleParts findBundleParts() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) throw InputError("cannot find the tool's own folder: " + error.message());
  BundleParts parts;
  // Compares file identity, not spelling; if the build binary is gone this yields false and the
  // installed layout applies.
  if (fs::equivalent(self, MAKE_BUNDLE_BUILD_BINARY, error)) {
    parts = {MAKE_BUNDLE_BUILD_LAUNCHER, MAKE_BUNDLE_BUILD_JAVA_HOME, MAKE_BUNDLE_BUILD_HOSTBRIDGE};
  } else {
    // /opt/t/bin/tool gives /opt/t/bin/launcher and /opt/t/lib/libhostbridge.so.
    const fs::path bin = self.parent_path();
    parts = {bin / "launcher", bin / "java_home", bin.parent_path() / "lib/libhostbridge.so"};
  }
  for (const auto& part : {parts.launcher, parts.javaHome, parts.hostBridge}) {
    if (!fs::is_regular_file(part)) throw InputError("the tool's installation lacks " + part.string());
  }
  return parts;
}

}  // namespace make_bundle
