#pragma once

#include <optional>
#include <string>

namespace make_bundle {

// The oldest Java a JVMVersion lets the launcher start: "1.8+" is 8, "17" and
// "17..21" 17; never below the 7 the launcher raises a lower version to.
unsigned lowestJavaVersion(const std::optional<std::string>& jvmVersion);

}  // namespace make_bundle
