#include <cstddef>

#include "platform/java_preferences.hpp"
#include "text/utf_conversion.hpp"

// How java.util.prefs names a node's folder, the same wherever a back end
// reads its file tree.
namespace platform {
namespace {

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

}  // namespace platform
