/*
 * Turns the application's version limits into one search of the Java homes installed on this
 * machine. The limits become a lowest and perhaps a highest major version, jvm_catalog lists the
 * homes that fit, and the two ends of that list become the chosen and the oldest runtime. The code
 * relies on the list running from newest to oldest.
 */
#include "runtime/installed_runtime.hpp"

#include <algorithm>
#include <cstdlib>

#include "java_version_text.hpp"
#include "model/java_version.hpp"

namespace make_bundle {

InstalledRuntimes installedRuntimes(const std::optional<std::string>& jvmVersion,
                                    const std::optional<std::string>& jvmMaxVersion) {
  const auto lowest = static_cast<std::int32_t>(lowestJavaVersion(jvmVersion));
  // The end of a range and the ceiling both cap the search; the lower wins.
  std::optional<std::int32_t> highest = java_version_text::readJvmVersion(jvmVersion).maximum;
  if (jvmMaxVersion) {
    const std::int32_t ceiling = java_version_text::checkMaximumVersion(*jvmMaxVersion).major;
    // A range ending at 21 under a ceiling of 19 gives 19; without a range end, the ceiling is
    // compared with itself and stands.
    highest = std::min(highest.value_or(ceiling), ceiling);
  }
  jvm_catalog::Spec spec{.version = {{static_cast<std::uint32_t>(lowest)}},
                         .kind = highest ? jvm_catalog::Spec::Kind::range : jvm_catalog::Spec::Kind::atLeast,
                         .highest = {{static_cast<std::uint32_t>(highest.value_or(lowest))}}};
  InstalledRuntimes found;
  found.capped = highest.has_value();
  found.allowed = "Java " + std::to_string(lowest) +
                  (!highest             ? " and later"
                   : *highest == lowest ? ""
                                        : " to " + std::to_string(*highest));
  // The places the bundle's java_home looks in.
  const auto homes = jvm_catalog::matchingHomes(jvm_catalog::findHomes(jvm_catalog::environmentScanFolders()), spec);
  if (homes.empty()) return found;
  found.chosen = homes.front();
  // Homes of a single major version, 21.0.2 and 21.0.4 say, leave oldest unset.
  if (majorVersion(homes.back()) < majorVersion(homes.front())) found.oldest = homes.back();
  return found;
}

int majorVersion(const jvm_catalog::Home& home) {
  return home.version.parts.empty() ? 0 : static_cast<int>(home.version.parts.front());
}

}  // namespace make_bundle
