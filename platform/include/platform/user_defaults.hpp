#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/plist.hpp"

namespace platform {

// The user's defaults, read-only: the application's domain (named by its
// bundle identifier), then the global domain. The first domain that has a key
// answers for it; a domain the system cannot read is empty.
// "AppleInterfaceStyle", when no domain has it, is "Dark" when the desktop
// prefers a dark appearance.
class UserDefaults {
 public:
  explicit UserDefaults(const std::optional<std::string>& bundleIdentifier);

  // Nothing when absent or not of that type.
  [[nodiscard]] std::optional<std::string> string(const std::string& key) const;
  [[nodiscard]] std::optional<PlistDictionary> dictionary(const std::string& key) const;

 private:
  [[nodiscard]] const PlistDictionary* domainWith(const std::string& key) const;

  std::vector<PlistDictionary> domains_;
};

}  // namespace platform
