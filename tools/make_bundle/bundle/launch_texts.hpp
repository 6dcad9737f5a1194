#pragma once

#include <string>

namespace make_bundle {

// Localizable.strings with an English text for every launch error the
// launcher can show, naming the application.
std::string englishLaunchTexts(const std::string& applicationName);

}  // namespace make_bundle
