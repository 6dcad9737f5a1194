#pragma once

#include "bundle_parts.hpp"
#include "command_line.hpp"

namespace make_bundle {

// Checks the request's input, then assembles the bundle beside its
// destination and moves it into place. Throws InputError on input it refuses
// and on a bundle it cannot write, leaving the destination as it was.
void assembleBundle(const BundleRequest& request, const BundleParts& parts);

}  // namespace make_bundle
