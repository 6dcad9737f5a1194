/*
 * Answers a lookup from the first domain in domains_ that contains the key. The order of domains_
 * is therefore the precedence, and no later domain is asked even when the first one yields no
 * usable value.
 */
#include "user_defaults_domains.hpp"

#include <algorithm>

#include "platform/user_defaults.hpp"

// The lookup through the domains the system's layer read, the same on every
// system.
namespace platform {

// The pointer leads into domains_, so it must not be kept across a change of that container.
const PlistDictionary* UserDefaults::domainWith(const std::string& key) const {
  const auto found = std::find_if(domains_.begin(), domains_.end(),
                                  [&key](const PlistDictionary& domain) { return domain.contains(key); });
  return found == domains_.end() ? nullptr : &*found;
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
  const PlistDictionary* domain = domainWith(key);
  if (domain == nullptr) {
    if (key == "AppleInterfaceStyle" && detail::desktopPrefersDarkTheme()) return "Dark";
    return std::nullopt;
  }
  return domain->lenient(&PlistDictionary::string, key);
}

std::optional<PlistDictionary> UserDefaults::dictionary(const std::string& key) const {
  const PlistDictionary* domain = domainWith(key);
  if (domain == nullptr) return std::nullopt;
  return domain->lenient(&PlistDictionary::dictionary, key);
}

}  // namespace platform
