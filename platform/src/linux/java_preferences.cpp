#include "platform/java_preferences.hpp"

#include <cstddef>
#include <pugixml.hpp>

#include "platform/paths.hpp"
#include "small_file.hpp"
#include "utf_conversion.hpp"

namespace platform {
namespace {

// Far above what java.util.prefs writes for a node of options.
constexpr std::size_t kPreferencesFileLimit = std::size_t{16} << 20U;

constexpr char kAlternateBase64[] = "!\"#$%&'(),-.:;<>@[]^`_{|}~abcdefghijklmnopqrstuvwxyz0123456789+?";

bool isFolderCharacter(char32_t c) { return c > 0x1f && c < 0x7f && c != '/' && c != '.' && c != '_'; }

std::string alternateBase64(const std::string& bytes) {
  std::string out;
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned group = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlternateBase64[(group >> shift) & 0x3f];
  }
  if (bytes.size() - i == 1) {
    out += kAlternateBase64[at(i) >> 2];
    out += kAlternateBase64[(at(i) << 4) & 0x3f];
    out += "==";
  } else if (bytes.size() - i == 2) {
    out += kAlternateBase64[at(i) >> 2];
    out += kAlternateBase64[((at(i) << 4) & 0x3f) | (at(i + 1) >> 4)];
    out += kAlternateBase64[(at(i + 1) << 2) & 0x3f];
    out += '=';
  }
  return out;
}

}  // namespace

std::string javaPreferencesFolderName(const std::string& nodeName) {
  // Java names a node with a string; a byte that begins no well-formed
  // sequence stands for U+FFFD there.
  const std::u16string units = *detail::utf8ToUtf16(nodeName, detail::OnFault::replace);
  bool plain = true;
  for (const char16_t unit : units) plain = plain && isFolderCharacter(unit);
  if (plain) return nodeName;
  std::string bigEndian;
  for (const char16_t unit : units) {
    bigEndian += static_cast<char>(unit >> 8);
    bigEndian += static_cast<char>(unit & 0xff);
  }
  return "_" + alternateBase64(bigEndian);
}

std::optional<StringPairs> readJavaUserPreferences(const std::string& nodePath) {
  std::string folder = appendPathComponent(homeDirectory(), ".java/.userPrefs");
  std::size_t start = 0;
  while (start < nodePath.size()) {
    std::size_t end = nodePath.find('/', start);
    if (end == std::string::npos) end = nodePath.size();
    if (end > start)
      folder = appendPathComponent(folder, javaPreferencesFolderName(nodePath.substr(start, end - start)));
    start = end + 1;
  }
  const auto bytes = detail::readSmallFile(appendPathComponent(folder, "prefs.xml"), kPreferencesFileLimit);
  if (!bytes) return std::nullopt;
  pugi::xml_document document;
  if (!document.load_buffer(bytes->data(), bytes->size())) return std::nullopt;
  StringPairs entries;
  for (const auto& entry : document.child("map").children("entry")) {
    const auto key = entry.attribute("key");
    const auto value = entry.attribute("value");
    if (key && value) entries.emplace_back(key.value(), value.value());
  }
  return entries;
}

}  // namespace platform
