// On Linux the domains are property lists in $XDG_CONFIG_HOME (else
// ~/.config): <bundle identifier>.plist, then GlobalPreferences.plist. The
// desktop's dark preference comes from GTK 3's settings.ini or a GTK_THEME
// that ends in ":dark".

#include "platform/user_defaults.hpp"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "platform/exception.hpp"
#include "platform/paths.hpp"
#include "small_file.hpp"
#include "user_defaults_domains.hpp"
#include "xdg.hpp"

namespace platform {

namespace {

constexpr std::size_t kDomainFileLimit = 16 * 1024 * 1024;
constexpr std::size_t kSettingsFileLimit = 64 * 1024;

std::string configHome() { return detail::xdgBaseDirectory("XDG_CONFIG_HOME", ".config"); }

// An identifier that could leave the configuration folder names no domain.
bool isFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::optional<PlistDictionary> readDomain(const std::string& path) {
  const auto bytes = detail::readSmallFile(path, kDomainFileLimit);
  return bytes ? PlistDictionary::fromBytes(*bytes, path) : std::nullopt;
}

std::string_view trim(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

bool endsWithDarkVariant(std::string_view theme) {
  if (theme.size() < 5) return false;
  const std::string_view tail = theme.substr(theme.size() - 5);
  const char separator = tail.front();
  return (separator == '-' || separator == ':') && std::equal(tail.begin() + 1, tail.end(), "dark", [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

struct GtkSettings {
  bool preferDarkTheme = false;
  std::string themeName;
};

// The [Settings] group of GTK 3's settings.ini.
GtkSettings readGtkSettings() {
  GtkSettings settings;
  const auto text =
      detail::readSmallFile(appendPathComponent(configHome(), "gtk-3.0/settings.ini"), kSettingsFileLimit);
  if (!text) return settings;
  bool inSettings = false;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.starts_with('[')) {
      inSettings = line == "[Settings]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inSettings || equals == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, equals));
    const std::string_view value = trim(line.substr(equals + 1));
    if (key == "gtk-application-prefer-dark-theme") settings.preferDarkTheme = value == "true" || value == "1";
    if (key == "gtk-theme-name") settings.themeName = value;
  }
  return settings;
}

}  // namespace

// GTK_THEME names the theme in place of the settings, "Name:dark" or a
// "Name-dark" theme; the dark preference of the settings holds either way.
bool detail::desktopPrefersDarkTheme() {
  const GtkSettings settings = readGtkSettings();
  if (settings.preferDarkTheme) return true;
  const char* theme = std::getenv("GTK_THEME");
  return endsWithDarkVariant(theme != nullptr && *theme != '\0' ? std::string_view(theme) : settings.themeName);
}

UserDefaults::UserDefaults(const std::optional<std::string>& bundleIdentifier) {
  const std::string folder = configHome();
  if (bundleIdentifier && isFileName(*bundleIdentifier)) {
    if (auto domain = readDomain(appendPathComponent(folder, *bundleIdentifier + ".plist"))) {
      domains_.push_back(std::move(*domain));
    }
  }
  if (auto domain = readDomain(appendPathComponent(folder, "GlobalPreferences.plist"))) {
    domains_.push_back(std::move(*domain));
  }
}

}  // namespace platform
