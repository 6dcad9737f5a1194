#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "package/package_format.hpp"
#include "package/package_plan.hpp"

namespace make_bundle {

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

// RPM packages ("rpm"), made with rpmbuild: their library dependencies
// found by rpm itself, the bundle's own libraries neither provided to the
// system nor required from it, an installed Java required when the bundle
// has none. rpmbuild's shell scripts carry the work folder's path unquoted:
// where it holds a character a shell or rpm's macros would read, the package
// is made through a link from the temporary folder, and a package folder
// that neither serves is refused before anything is made.
const PackageFormat& rpmPackageFormat();

}  // namespace make_bundle
