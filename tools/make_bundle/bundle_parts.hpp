#pragma once

#include <filesystem>

namespace make_bundle {

// The built programs every bundle carries.
struct BundleParts {
  std::filesystem::path launcher;
  std::filesystem::path javaHome;
  std::filesystem::path hostBridge;
};

// The tool in its build folder takes the parts the same build made; anywhere
// else (installed to P/bin) it takes launcher and java_home from beside
// itself and libhostbridge.so from P/lib. Throws InputError naming a part
// that is missing.
BundleParts findBundleParts();

}  // namespace make_bundle
