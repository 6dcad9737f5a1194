/*
 * Builds the bundle from a fixed Info.plist and points the process's environment at the scratch
 * folder, once per UserOverrides.
 */
#include "user_overrides.hpp"

#include <stdlib.h>

#include "platform/bundle.hpp"

namespace fuzz {

namespace {

// The entries under JVMDefaultOptions must number kBundleDefaultOptions, the minimum the targets
// require.
constexpr const char* kInfoPlist =
    "<plist><dict><key>CFBundleIdentifier</key><string>alpha.beta.Gamma</string>"
    "<key>JVMDefaultOptions</key><dict><key>proxy</key><string>-Dhttp.proxyHost=p</string>"
    "<key>heap</key><string>-Xmx1g</string></dict></dict></plist>";

platform::Bundle writtenBundle(const BundleFiles& files) {
  files.infoPlist.replace(kInfoPlist);
  return platform::Bundle::forExecutable(files.executable);
}

}  // namespace

// files_ is declared before bundle_, so it exists when writtenBundle uses it.
UserOverrides::UserOverrides() : bundle_(writtenBundle(files_)) {
  ::setenv("HOME", folder_.path().c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("GTK_THEME");
}

}  // namespace fuzz
