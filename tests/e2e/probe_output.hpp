#pragma once

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The text with the escapes of the probe's and the stub runtime's records
// undone: \n a line break, \X the character X.
std::string unescaped(const std::string& text);

// The values of the lines "<prefix>:<value>" that the probe application
// printed, in order, with its escapes undone.
std::vector<std::string> probeValues(const std::string& out, const std::string& prefix);
// The value of the system property the probe reported, if it had one.
std::optional<std::string> probeProperty(const std::string& out, const std::string& name);

}  // namespace e2e
