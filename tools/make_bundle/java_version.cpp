/*
 * Reads the leading number of a JVMVersion after dropping an old-style "1." and raises it to the
 * launcher's minimum.
 */
#include "java_version.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace make_bundle {

unsigned lowestJavaVersion(const std::optional<std::string>& jvmVersion) {
  constexpr unsigned kLauncherMinimum = 7;
  const std::string version = jvmVersion.value_or("");
  std::string_view text(version);
  if (text.starts_with("1.")) text.remove_prefix(2);
  unsigned major = 0;
  // Parsing stops at the first non-digit, so "17.0.2" gives 17; without a leading number major
  // stays 0 and the minimum applies.
  std::from_chars(text.data(), text.data() + text.size(), major);
  return std::max(major, kLauncherMinimum);
}

}  // namespace make_bundle
