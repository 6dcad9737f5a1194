#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/plist.hpp"

namespace platform {

// The user's defaults, read-only: the application domain
// $XDG_CONFIG_HOME/<bundle identifier>.plist, then the global domain
// $XDG_CONFIG_HOME/GlobalPreferences.plist ($XDG_CONFIG_HOME defaults to
// ~/.config). The first domain that has a key answers for it. A missing or
// unreadable file is an empty domain. "AppleInterfaceStyle", when no domain
// has it, is "Dark" when the desktop prefers a dark theme.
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
