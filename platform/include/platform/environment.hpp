#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

// The process environment, name and value, in its own order.
std::vector<std::pair<std::string, std::string>> environmentVariables();
// Sets each variable, replacing any value it had, as setenv would one after
// the other, in time that grows with the size of the environment plus the
// number of variables rather than with their product.
void setEnvironmentVariables(const std::vector<std::pair<std::string, std::string>>& variables);

}  // namespace platform
