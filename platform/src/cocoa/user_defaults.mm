#include "platform/user_defaults.hpp"

#include "foundation.hpp"
#include "plist_objects.hpp"
#include "text/utf_conversion.hpp"
#include "user_defaults_domains.hpp"

namespace platform {

namespace {

// Both systems keep a domain in a file named after it: an identifier that
// could leave the defaults' folder names no domain.
bool isFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         detail::isWellFormedUtf8(name);
}

std::optional<PlistDictionary> persistentDomain(NSUserDefaults* defaults, NSString* name) {
  NSDictionary* domain = [defaults persistentDomainForName:name];
  if (![domain isKindOfClass:[NSDictionary class]]) return std::nullopt;
  return PlistDictionary::Node::wrap(domain, cocoa::toStdString(name));
}

}  // namespace

// The persistent domains as the user's defaults keep them (macOS:
// ~/Library/Preferences, GNUstep: ~/GNUstep/Defaults); the arguments and
// registration domains are the application's, which the launcher is not.
UserDefaults::UserDefaults(const std::optional<std::string>& bundleIdentifier) {
  const cocoa::Pool pool;
  NSUserDefaults* defaults = [NSUserDefaults standardUserDefaults];
  if (bundleIdentifier && isFileName(*bundleIdentifier)) {
    if (auto domain = persistentDomain(defaults, cocoa::toNSString(*bundleIdentifier))) {
      domains_.push_back(std::move(*domain));
    }
  }
  if (auto domain = persistentDomain(defaults, NSGlobalDomain)) domains_.push_back(std::move(*domain));
}

// Where the system has a dark appearance, its global domain holds the key.
bool detail::desktopPrefersDarkTheme() { return false; }

}  // namespace platform
