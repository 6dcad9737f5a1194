/*
 * Builds one list from the user's languages and the fallbacks, then keeps the first occurrence of
 * each name, so a fallback the user already lists holds its earlier place.
 */
#include "text/localization_order.hpp"

#include <algorithm>
#include <utility>

namespace platform::detail {

std::vector<std::string> withFallbackLocalizations(std::vector<std::string> userLanguages,
                                                   const std::optional<std::string>& developmentRegion) {
  if (developmentRegion && !developmentRegion->empty()) userLanguages.push_back(*developmentRegion);
  userLanguages.emplace_back("en");
  userLanguages.emplace_back("Base");
  std::vector<std::string> unique;
  // Languages en, fr with the region fr give en, fr, Base.
  for (auto& name : userLanguages) {
    if (name.find('/') == std::string::npos && std::find(unique.begin(), unique.end(), name) == unique.end()) {
      unique.push_back(std::move(name));
    }
  }
  return unique;
}

}  // namespace platform::detail
