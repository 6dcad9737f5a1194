#pragma once

#include <span>
#include <string>
#include <string_view>

#include "package/package_format.hpp"

namespace make_bundle {

// Every format the tool makes packages in, in the order --help names them.
std::span<const PackageFormat* const> packageFormats();

// The format --package names so; null for none.
const PackageFormat* findPackageFormat(std::string_view name);

// The formats' names as a sentence says them: "deb or rpm".
std::string packageFormatNames();

}  // namespace make_bundle
