#pragma once

#include <filesystem>

#include "package_plan.hpp"

namespace make_bundle {

// Makes the RPM package of the finished bundle with rpmbuild: its library
// dependencies found by rpm itself, the bundle's own libraries neither
// provided to the system nor required from it, an installed Java required
// when the bundle has none. Works in work, whose path rpmbuild's shell
// scripts carry and so must hold no character a shell or rpm's macros would
// read; writes output. Throws InputError when it cannot.
// Throws InputError when rpmbuild cannot work in a folder of folder, as
// makeRpmPackage does.
void requireRpmbuildFolder(const std::filesystem::path& folder);

void makeRpmPackage(const PackagePlan& plan, const PlannedPackage& package, const std::filesystem::path& bundle,
                    const std::filesystem::path& work, const std::filesystem::path& output);

}  // namespace make_bundle
