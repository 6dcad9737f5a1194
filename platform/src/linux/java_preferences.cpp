/*
 * Turns a preferences node path into a folder below the user's home, one path component at a time,
 * and reads the prefs.xml there into key and value pairs. No bytes or malformed XML gives no
 * value, whereas well-formed XML without usable entries gives an empty list.
 */
#include "platform/java_preferences.hpp"

#include <cstddef>
#include <pugixml.hpp>

#include "platform/paths.hpp"
#include "small_file.hpp"

namespace platform {
namespace {

// Far above what java.util.prefs writes for a node of options.
constexpr std::size_t kPreferencesFileLimit = std::size_t{16} << 20U;

}  // namespace

std::optional<StringPairs> readJavaUserPreferences(const std::string& nodePath) {
  std::string folder = appendPathComponent(homeDirectory(), ".java/.userPrefs");
  std::size_t start = 0;
  while (start < nodePath.size()) {
    std::size_t end = nodePath.find('/', start);
    if (end == std::string::npos) end = nodePath.size();
    // Empty parts are skipped: "/com//example/" descends through com and example only, and "/"
    // stays in the top folder.
    if (end > start)
      folder = appendPathComponent(folder, javaPreferencesFolderName(nodePath.substr(start, end - start)));
    start = end + 1;
  }
  const auto bytes = detail::readSmallFile(appendPathComponent(folder, "prefs.xml"), kPreferencesFileLimit);
  if (!bytes) return std::nullopt;
  pugi::xml_document document;
  if (!document.load_buffer(bytes->data(), bytes->size())) return std::nullopt;
  StringPairs entries;
  // Without a map element pugixml yields a null node, whose children are an empty range.
  for (const auto& entry : document.child("map").children("entry")) {
    const auto key = entry.attribute("key");
    const auto value = entry.attribute("value");
    if (key && value) entries.emplace_back(key.value(), value.value());
  }
  return entries;
}

}  // namespace platform
