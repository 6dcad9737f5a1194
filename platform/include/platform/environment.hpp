#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The value of one variable of the process environment, empty values
// included; nothing when it is not set. In the library java_home links.
std::optional<std::string> environmentVariable(const std::string& name);
// The process environment, name and value, in its own order.
std::vector<std::pair<std::string, std::string>> environmentVariables();
// Sets each variable, replacing any value it had, as setenv would one after
// the other, in time that grows with the size of the environment plus the
// number of variables rather than with their product.
void setEnvironmentVariables(const std::vector<std::pair<std::string, std::string>>& variables);

}  // namespace platform
