#include "environment_rewrite.hpp"

#include <utility>
#include <vector>

#include "placeholders.hpp"
#include "platform/environment.hpp"

void rewriteEnvironment(const std::string& bundlePath) {
  // Read whole first: setting a variable may move the environment. Set all
  // at once: one at a time would search the whole environment for each.
  std::vector<std::pair<std::string, std::string>> rewritten;
  for (auto& [name, value] : platform::environmentVariables()) {
    std::string expanded = expandPlaceholders(value, {.appRoot = bundlePath});
    if (expanded != value) rewritten.emplace_back(std::move(name), std::move(expanded));
  }
  platform::setEnvironmentVariables(rewritten);
}
