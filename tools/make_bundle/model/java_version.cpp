/*
 * Raises the minimum read from a JVMVersion to at least kOldestMajor, so the cast to unsigned
 * meets no negative number.
 */
#include "model/java_version.hpp"

#include <algorithm>

#include "java_version_text.hpp"

namespace make_bundle {

unsigned lowestJavaVersion(const std::optional<std::string>& jvmVersion) {
  const std::int32_t minimum = java_version_text::readJvmVersion(jvmVersion).minimum;
  return static_cast<unsigned>(std::max(minimum, java_version_text::kOldestMajor));
}

}  // namespace make_bundle
