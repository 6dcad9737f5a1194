/*
 * Holds the one table of package formats, from which both the lookup by name and the list of names
 * for messages are drawn. A format added to the array shows up in both.
 */
#include "package/package_formats.hpp"

#include <algorithm>
#include <array>

#include "package/appimage/appimage_package.hpp"
#include "package/deb_package.hpp"
#include "package/rpm_package.hpp"

namespace make_bundle {

std::span<const PackageFormat* const> packageFormats() {
  // Static, because the returned span only points at the array.
  static const std::array<const PackageFormat*, 3> formats{&debPackageFormat(), &rpmPackageFormat(),
                                                           &appImagePackageFormat()};
  return formats;
}

const PackageFormat* findPackageFormat(std::string_view name) {
  const auto formats = packageFormats();
  const auto found =
      std::find_if(formats.begin(), formats.end(), [&](const PackageFormat* format) { return format->name() == name; });
  return found == formats.end() ? nullptr : *found;
}

std::string packageFormatNames() {
  const auto formats = packageFormats();
  std::string names;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    // Three names a, b and c read "a, b or c"; two read "a or b".
    if (i > 0) names += i + 1 == formats.size() ? " or " : ", ";
    names += formats[i]->name();
  }
  return names;
}

}  // namespace make_bundle
