/*
 * Turns the user's locale environment variables into a list of localization names, most preferred
 * first. The entries of LANGUAGE come before the one locale variable that decides, and both pass
 * through the same routine, which adds the full name and then its bare language. Repeated names
 * are left in the list that goes to the fallback step.
 */
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/strings_table.hpp"
#include "text/localization_order.hpp"

namespace platform {

namespace {

// "de_DE.UTF-8@euro" gives "de_DE" then "de"; "C" and "POSIX" give nothing.
void addLocaleName(std::vector<std::string>& names, std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return;
  names.emplace_back(locale);
  if (const std::size_t underscore = locale.find('_'); underscore != std::string_view::npos && underscore > 0) {
    names.emplace_back(locale.substr(0, underscore));
  }
}

// The view points into the environment itself, so it holds only until the variable changes. Unset
// reads like empty.
std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

std::vector<std::string> preferredLocalizations(const std::optional<std::string>& developmentRegion) {
  std::vector<std::string> names;
  std::string_view languages = environment("LANGUAGE");
  while (!languages.empty()) {
    const std::size_t colon = languages.find(':');
    addLocaleName(names, languages.substr(0, colon));
    // "de_AT:fr" adds de_AT, de and fr; an empty entry adds nothing.
    languages = colon == std::string_view::npos ? std::string_view() : languages.substr(colon + 1);
  }
  // The first of these that is set decides, as in gettext.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const std::string_view locale = environment(variable); !locale.empty()) {
      addLocaleName(names, locale);
      break;
    }
  }
  return detail::withFallbackLocalizations(std::move(names), developmentRegion);
}

}  // namespace platform
