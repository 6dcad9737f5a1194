/*
 * Decodes and encodes text one character at a time and applies the caller's OnFault choice where a
 * sequence or surrogate is faulty. utf8ToUtf16 and isWellFormedUtf8 both read through
 * firstSequence, so they agree on what is well formed. Its length of 0 marks a fault and must be
 * tested before the text is advanced by it, or the loop would stay at the same byte.
 */
#include "text/utf_conversion.hpp"

#include <cstddef>

namespace platform::detail {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

struct Sequence {
  char32_t code = 0;
  std::size_t length = 0;  // 0 at a fault
};

// The well-formed sequence at the start of text. The lead byte narrows the
// range of the second byte, which rules out overlong forms, surrogates and
// values above U+10FFFF.
Sequence firstSequence(std::string_view text) {
  // The text must not be empty, which the callers' loops ensure.
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // C0 and C1 could only begin overlong forms, so the two-byte leads start at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0FU;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07U;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  const auto second = static_cast<unsigned char>(text[1]);
  if (second < low || second > high) return {};
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    if (!isContinuation(next)) return {};
    // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
    code = (code << 6U) | (next & 0x3FU);
  }
  return {code, length};
}

void appendUtf16(std::u16string& out, char32_t code) {
  if (code >= 0x10000) {
    code -= 0x10000;
    // For 0x1F600 the remainder is 0xF600, whose upper bits 0x3D give D83D and lower bits 0x200
    // give DE00.
    out += static_cast<char16_t>(0xD800 + (code >> 10U));
    out += static_cast<char16_t>(0xDC00 + (code & 0x3FFU));
  } else {
    out += static_cast<char16_t>(code);
  }
}

}  // namespace

std::optional<std::u16string> utf8ToUtf16(std::string_view text, OnFault onFault) {
  std::u16string out;
  while (!text.empty()) {
    const Sequence sequence = firstSequence(text);
    if (sequence.length == 0) {
      if (onFault == OnFault::refuse) return std::nullopt;
      if (onFault == OnFault::stop) break;
      out += kReplacement;
      // Only one byte is passed over, so a text that ends in the cut-off sequence E2 82 gets two
      // replacement characters.
      text.remove_prefix(1);
      continue;
    }
    appendUtf16(out, sequence.code);
    text.remove_prefix(sequence.length);
  }
  return out;
}

std::optional<std::string> utf16ToUtf8(std::u16string_view text, OnFault onFault) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    const bool paired = isHighSurrogate(code) && i + 1 < text.size() && isLowSurrogate(text[i + 1]);
    if (paired) {
      // Consumes the low surrogate as well; otherwise the next round would meet it as one without
      // a partner.
      code = combineSurrogates(code, text[++i]);
    } else if (isHighSurrogate(code) || isLowSurrogate(code)) {
      if (onFault == OnFault::refuse) return std::nullopt;
      if (onFault == OnFault::stop) break;
      code = kReplacement;
    }
    appendUtf8(out, code);
  }
  return out;
}

bool isWellFormedUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = firstSequence(text).length;
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

// Checks nothing: the caller must rule out surrogates and values above 0x10FFFF first. As an
// example, 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t code) {
  const auto byte = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    byte(0xC0 | (code >> 6U));
    byte(0x80 | (code & 0x3FU));
  } else if (code < 0x10000) {
    byte(0xE0 | (code >> 12U));
    byte(0x80 | ((code >> 6U) & 0x3FU));
    byte(0x80 | (code & 0x3FU));
  } else {
    byte(0xF0 | (code >> 18U));
    byte(0x80 | ((code >> 12U) & 0x3FU));
    byte(0x80 | ((code >> 6U) & 0x3FU));
    byte(0x80 | (code & 0x3FU));
  }
}

}  // namespace platform::detail
