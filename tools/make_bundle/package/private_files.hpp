#pragma once

#include "bundle/bundle_parts.hpp"
#include "bundle/plan.hpp"

namespace make_bundle {

// Refuses packages of a bundle that would hold a file others may not read
// now: a package installs every file readable by all. Looks at what the
// bundle and the packages copy (the application's folder or jars, the icons,
// the runtime copied) with links followed as the copy follows them; a file
// counts when its mode lacks read for others. The tool's own parts are no
// one's secret and are left out. Throws InputError naming the first few such
// files.
void refusePrivateFiles(const BundlePlan& plan, const BundleParts& parts);

}  // namespace make_bundle
