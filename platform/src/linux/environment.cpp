/*
 * Lists the process's environment as name and value pairs and sets single variables in it.
 */
#include "platform/environment.hpp"

#include <cstdlib>
#include <string_view>

extern char** environ;

namespace platform {

std::vector<std::pair<std::string, std::string>> environmentVariables() {
  std::vector<std::pair<std::string, std::string>> variables;
  // environ itself can be null, for instance after clearenv.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // The first '=' splits the entry: "A=b=c" gives "A" and "b=c".
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    variables.emplace_back(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
  }
  return variables;
}

void setEnvironmentVariable(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace platform
