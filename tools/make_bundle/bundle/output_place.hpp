#pragma once

#include <filesystem>

#include "model/request.hpp"

namespace make_bundle {

// Refuses, before anything is written, a destination the bundle cannot work
// from or would harm: a path holding ':', a folder inside the runtime the
// bundle copies, a desktop entry or package folder inside the bundle. Throws
// InputError.
void checkOutputPlace(const BundleRequest& request);

// Refuses to replace what is not a bundle: --force swaps out a folder with
// Contents/Info.plist only. Throws InputError.
void checkReplaceable(const std::filesystem::path& destination);

}  // namespace make_bundle
