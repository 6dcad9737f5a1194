/*
 * Copies one variable's value out; unset gives nullopt, set but empty an empty string.
 */
#include <cstdlib>

#include "platform/environment.hpp"

namespace platform {

std::optional<std::string> environmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace platform
