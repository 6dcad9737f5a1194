#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace make_bundle {

using StringPairs = std::vector<std::pair<std::string, std::string>>;
using InfoValue = std::variant<std::string, bool, std::vector<std::string>, StringPairs>;
// Info.plist entries in the order they are written.
using InfoEntries = std::vector<std::pair<std::string, InfoValue>>;

// Writes the entries as an XML Info.plist, reads it back and checks that
// every entry reads as written with the type the launcher expects, then puts
// it in the file's place in one step. Throws InputError when the file cannot
// be written or differs, leaving the old file as it was.
void writeInfoPlist(const std::filesystem::path& file, const InfoEntries& entries);

}  // namespace make_bundle
