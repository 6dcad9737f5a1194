#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::detail {

// The user's languages as the system orders them, then the bundle's
// development region, English and Base, each once. A name becomes a folder
// name, so one with a separator is no localization.
std::vector<std::string> withFallbackLocalizations(std::vector<std::string> userLanguages,
                                                   const std::optional<std::string>& developmentRegion);

}  // namespace platform::detail
