#include "platform/java_preferences.hpp"

#include <pugixml.hpp>

#include <cstddef>

#include "platform/paths.hpp"
#include "small_file.hpp"

namespace platform {
namespace {

// Far above what java.util.prefs writes for a node of options.
constexpr std::size_t kPreferencesFileLimit = std::size_t{16} << 20U;

constexpr char kAlternateBase64[] =
    "!\"#$%&'(),-.:;<>@[]^`_{|}~abcdefghijklmnopqrstuvwxyz0123456789+?";

bool isFolderCharacter(char32_t c) { return c > 0x1f && c < 0x7f && c != '/' && c != '.' && c != '_'; }

// UTF-8 to UTF-16 code units; a malformed sequence stands for U+FFFD.
std::u16string toUtf16(const std::string& text) {
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    char32_t code = lead;
    if ((lead & 0xe0) == 0xc0) {
      extra = 1;
      code = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
      extra = 2;
      code = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
      extra = 3;
      code = lead & 0x07;
    } else if (lead >= 0x80) {
      extra = text.size();  // not a lead byte
    }
    bool valid = i + extra < text.size();
    for (std::size_t k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xc0) == 0x80;
      code = (code << 6) | (next & 0x3f);
    }
    if (!valid) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    i += extra + 1;
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xd800 + (code >> 10));
      out += static_cast<char16_t>(0xdc00 + (code & 0x3ff));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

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
  const std::u16string units = toUtf16(nodeName);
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
    if (end > start) folder = appendPathComponent(folder, javaPreferencesFolderName(nodePath.substr(start, end - start)));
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
