#pragma once

#include "bundle/plan.hpp"

namespace make_bundle {

// Carries out the plan: assembles the bundle beside its destination, moves it
// into place, trains its archive and places its desktop entries. Throws
// InputError on a bundle it cannot write, leaving the destination and the
// entries as they were.
void assemble(const BundlePlan& plan);

}  // namespace make_bundle
