#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Parses a Localizable.strings file: the text format ("key" = "value";
// with comments and escapes, UTF-8 or UTF-16 with a byte-order mark) or a
// plist dictionary. Entries that cannot be parsed are skipped; parsing stops
// at the first malformed entry, keeping those before it.
std::map<std::string, std::string> parseStringsTable(const std::string& bytes);

// Localization names to try, best first: from LANGUAGE, LC_ALL, LC_MESSAGES
// and LANG ("de_DE.UTF-8" gives de_DE then de), then the development region,
// then en and Base. No duplicates.
std::vector<std::string> preferredLocalizations(const std::optional<std::string>& developmentRegion);

}  // namespace platform
