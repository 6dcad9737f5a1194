#include "environment_rewrite.hpp"

#include "placeholders.hpp"
#include "platform/environment.hpp"

void rewriteEnvironment(const std::string& bundlePath) {
  // Read whole first: setting a variable may move the environment.
  for (const auto& [name, value] : platform::environmentVariables()) {
    const std::string expanded = expandPlaceholders(value, {.appRoot = bundlePath});
    if (expanded != value) platform::setEnvironmentVariable(name, expanded);
  }
}
