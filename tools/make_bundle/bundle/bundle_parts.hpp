#pragma once

#include <filesystem>

namespace make_bundle {

// The built programs every bundle carries.
struct BundleParts {
  std::filesystem::path launcher;
  std::filesystem::path javaHome;
  std::filesystem::path hostBridge;
};

// The tool in its build folder takes the stripped parts the same build made
// (BUILD/bundle-parts); anywhere else (installed to P/bin) it takes them
// from P/lib/make-bundle. Throws InputError naming a part that is missing.
BundleParts findBundleParts();

// The AppImage runtime the tool carries, found as the parts are; Linux's
// only. Throws InputError when it is missing.
std::filesystem::path findAppImageRuntime();

}  // namespace make_bundle
