#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

// The process environment, name and value, in its own order.
std::vector<std::pair<std::string, std::string>> environmentVariables();
// Sets a variable, replacing any value it had.
void setEnvironmentVariable(const std::string& name, const std::string& value);

}  // namespace platform
