#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace make_bundle {

// The packages of this machine's package database that own the files and
// folders, as dependencies of a package of the bundle: dpkg's for a Debian
// package, rpm's for an RPM one. A path no package owns, or that cannot be
// asked about, is named in a warning: the package's users need it all the
// same.
std::vector<std::string> debianOwners(const std::vector<std::filesystem::path>& paths);
std::vector<std::string> rpmOwners(const std::vector<std::filesystem::path>& paths);

}  // namespace make_bundle
