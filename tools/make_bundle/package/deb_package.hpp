#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "package/package_format.hpp"
#include "package/package_plan.hpp"

namespace make_bundle {

// The package's control file: user text only in field values, a value of
// many lines only in continuation lines, which dpkg reads back as given.
std::string debianControl(const PackagePlan& plan, const PlannedPackage& package, const std::string& depends,
                          std::uint64_t installedSize);

// Debian's packages ("deb"), made with dpkg-deb: their dependencies from
// dpkg-shlibdeps (and an installed Java when the bundle has none), the
// documents Debian's policy asks for, and overrides for the lintian tags that
// do not apply to an add-on application in /opt.
const PackageFormat& debPackageFormat();

}  // namespace make_bundle
