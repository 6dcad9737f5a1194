#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "package/package_plan.hpp"

namespace make_bundle {

// The package's control file: user text only in field values, a value of
// many lines only in continuation lines, which dpkg reads back as given.
std::string debianControl(const PackagePlan& plan, const PlannedPackage& package, const std::string& depends,
                          std::uint64_t installedSize);

// Makes the Debian package of the finished bundle with dpkg-deb: its
// dependencies from dpkg-shlibdeps (and an installed Java when the bundle
// has none), the documents Debian's policy asks for, and overrides for the
// lintian tags that do not apply to an add-on application in /opt. Works in
// work, writes output. Throws InputError when a tool fails.
void makeDebPackage(const PackagePlan& plan, const PlannedPackage& package, const std::filesystem::path& bundle,
                    const std::filesystem::path& work, const std::filesystem::path& output);

}  // namespace make_bundle
