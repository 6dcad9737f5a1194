#pragma once

#include <optional>
#include <string>
#include <string_view>

// Conversions between UTF-8 and UTF-16. Well-formed UTF-8 has no overlong
// forms, no surrogates and nothing above U+10FFFF; well-formed UTF-16 pairs
// every surrogate. What happens at a fault is the caller's choice, as the
// callers' sources demand different answers.
namespace platform::detail {

enum class OnFault {
  refuse,   // no text at all
  replace,  // U+FFFD for the faulty byte or unit, then on after it
  stop,     // the text ends where the fault begins
};

// Nothing only when onFault is refuse and the text has a fault.
std::optional<std::u16string> utf8ToUtf16(std::string_view text, OnFault onFault);
std::optional<std::string> utf16ToUtf8(std::u16string_view text, OnFault onFault);
bool isWellFormedUtf8(std::string_view text);

constexpr bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr char32_t combineSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10U) + (low - 0xDC00);
}
void appendUtf8(std::string& out, char32_t code);
// A byte that continues a UTF-8 sequence, never one that starts a character.
constexpr bool isContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

}  // namespace platform::detail
