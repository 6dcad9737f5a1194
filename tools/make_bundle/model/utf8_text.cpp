/*
 * Checks UTF-8 one sequence at a time: isXmlText steps through a text by the lengths
 * utf8SequenceLength returns, and a length of 0 ends the walk with a refusal. asciiLowerCase
 * stands apart and changes the bytes A to Z alone.
 */
#include "model/utf8_text.hpp"

namespace make_bundle {

// The text must not be empty: its first byte is read before any check of the size.
std::size_t utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The second byte's range holds the finer checks: after E0 it starts at A0, as E0 80 80 would
    // be overlong, and after ED it ends at 9F, as ED A0 80 would be the surrogate U+D800.
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

bool isXmlText(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = utf8SequenceLength(text);
    if (length == 0) return false;
    const auto c = static_cast<unsigned char>(text.front());
    if (length == 1 && c < ' ' && c != '\t' && c != '\n') return false;
    // U+FFFE and U+FFFF, which XML leaves out of its characters.
    if (length == 3 && text.starts_with("\xEF\xBF") && static_cast<unsigned char>(text[2]) >= 0xBE) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string asciiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace make_bundle
