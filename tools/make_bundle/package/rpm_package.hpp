#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "package/package_plan.hpp"

namespace make_bundle {

// Throws InputError when rpmbuild cannot work in a folder of folder, nor
// through a link to it from the temporary folder, as makeRpmPackage does.
void requireRpmbuildFolder(const std::filesystem::path& folder);

// The regular expression of rpm's __requires_exclude for the file names of
// the bundle's own libraries: no character of it is a macro's or ends the
// line, whatever the names hold.
std::string privateLibrariesPattern(const std::vector<std::string>& names);

// rpm's build recipe for the package staged in root, whose own shared
// libraries have the file names libraries, requiring owners, the packages
// of what the bundle needs outside it. No user text in it starts a section,
// a conditional or a macro: rpm reads each back as it is.
std::string rpmRecipe(const PackagePlan& plan, const std::filesystem::path& root,
                      const std::vector<std::string>& libraries, const std::vector<std::string>& owners = {});

// Makes the RPM package of the finished bundle with rpmbuild: its library
// dependencies found by rpm itself, the bundle's own libraries neither
// provided to the system nor required from it, an installed Java required
// when the bundle has none. Works in work, whose path rpmbuild's shell
// scripts carry unquoted: where it holds a character a shell or rpm's macros
// would read, through a link from the temporary folder. Writes output.
// Throws InputError when it cannot.
void makeRpmPackage(const PackagePlan& plan, const PlannedPackage& package, const std::filesystem::path& bundle,
                    const std::filesystem::path& work, const std::filesystem::path& output);

}  // namespace make_bundle
