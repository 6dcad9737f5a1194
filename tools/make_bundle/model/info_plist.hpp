#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace make_bundle {

struct InfoDictionary;
using StringPairs = std::vector<std::pair<std::string, std::string>>;
using InfoValue = std::variant<std::string, bool, std::vector<std::string>, StringPairs, std::vector<InfoDictionary>>;
// Info.plist entries in the order they are written.
using InfoEntries = std::vector<std::pair<std::string, InfoValue>>;

// A dictionary of any values, as the items of an array such as
// CFBundleDocumentTypes.
struct InfoDictionary {
  InfoEntries entries;
  bool operator==(const InfoDictionary&) const = default;
};

// Sets the entry of key: its value replaced where the entries have one,
// else inserted where every Info.plist the tool writes keeps that key. A key
// of no known place goes last.
void setInfoEntry(InfoEntries& entries, const std::string& key, InfoValue value);

// Throws InputError naming the key of the first entry with a text XML cannot
// carry as it is: not UTF-8, or with a control character other than tab and
// line feed.
void checkInfoEntries(const InfoEntries& entries);

// Checks the entries as checkInfoEntries does, writes them as an XML Info.plist, reads it back and checks that
// every entry reads as written, with the type the launcher expects for the
// keys it reads, then puts it in the file's place in one step. Throws
// InputError when the file cannot be written or differs, leaving the old
// file as it was.
void writeInfoPlist(const std::filesystem::path& file, const InfoEntries& entries);

}  // namespace make_bundle
