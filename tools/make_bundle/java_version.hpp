#pragma once

#include <optional>
#include <string>

namespace make_bundle {

// The launcher's reading of a JVMVersion: "1.8+" is 8, "17" 17; never below
// the 7 it raises a lower version to.
unsigned lowestJavaVersion(const std::optional<std::string>& jvmVersion);

}  // namespace make_bundle
