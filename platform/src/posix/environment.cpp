#include "platform/environment.hpp"

#include <cstdlib>
#include <deque>
#include <string_view>
#include <unordered_map>

extern char** environ;

namespace platform {
namespace {

// The "name=value" texts put into the environment. Like setenv's own copies
// they live as long as the process: a value read with getenv may be held
// anywhere, and nothing tells when it is let go.
std::deque<std::string>& environmentTexts() {
  static auto* texts = new std::deque<std::string>;
  return *texts;
}

// The name of an entry, empty for one without "=", which no name matches.
std::string_view nameOf(std::string_view entry) {
  const std::size_t equals = entry.find('=');
  return equals == std::string_view::npos ? std::string_view() : entry.substr(0, equals);
}

// A name setenv accepts.
bool isValidName(std::string_view name) { return !name.empty() && name.find('=') == std::string_view::npos; }

}  // namespace

std::vector<std::pair<std::string, std::string>> environmentVariables() {
  std::vector<std::pair<std::string, std::string>> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    variables.emplace_back(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
  }
  return variables;
}

void setEnvironmentVariables(const std::vector<std::pair<std::string, std::string>>& variables) {
  // setenv looks for its name from the start of the environment on every
  // call; here one pass over the environment finds every name. The last
  // value given for a name wins, and only the first entry of a name changes,
  // as with setenv.
  std::unordered_map<std::string_view, const std::string*> pending;
  for (const auto& [name, value] : variables) {
    if (isValidName(name)) pending.insert_or_assign(name, &value);
  }
  for (char** entry = environ; entry != nullptr && *entry != nullptr && !pending.empty(); ++entry) {
    const std::string_view name = nameOf(*entry);
    const auto found = name.empty() ? pending.end() : pending.find(name);
    if (found == pending.end()) continue;
    *entry = environmentTexts().emplace_back(std::string(found->first) + "=" + *found->second).data();
    pending.erase(found);
  }
  // Names not in the environment yet are added at its end, in the order given.
  for (const auto& [name, value] : variables) {
    const auto found = pending.find(name);
    if (found != pending.end() && found->second == &value) ::setenv(name.c_str(), value.c_str(), 1);
  }
}

}  // namespace platform
