/*
 * Turns the bytes of a strings table into a map from key to value. The bytes are first brought to
 * UTF-8 by their byte order mark; text that starts like a property list goes to PlistDictionary,
 * the rest to TextParser. The parser moves one position, pos_, forward through the text, and a
 * reader that succeeds leaves it just after what it consumed. A fault in the text form ends the
 * parse but keeps the entries read before it.
 */
#include "platform/strings_table.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/plist.hpp"
#include "text/utf_conversion.hpp"

namespace platform {

namespace {

using Table = std::map<std::string, std::string>;

using detail::appendUtf8;
using detail::combineSurrogates;
using detail::isHighSurrogate;
using detail::isLowSurrogate;

// Converts UTF-16 to UTF-8 up to the first fault (an odd last byte or a
// surrogate without its partner); the parser then sees the text end there.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // An odd last byte is left out: of five bytes, the first four make two units.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<uint8_t>(bytes[i]);
    const auto second = static_cast<uint8_t>(bytes[i + 1]);
    // The bytes 41 00 are 0x0041 read as little-endian and 0x4100 as big-endian.
    units += static_cast<char16_t>(bigEndian ? (first << 8U) | second : (second << 8U) | first);
  }
  // Only OnFault::refuse yields nullopt, so with stop there is a value to dereference.
  return *detail::utf16ToUtf8(units, detail::OnFault::stop);
}

// The mark is dropped along with the choice it makes; bytes without one pass through unchanged.
std::string textOf(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return utf16ToUtf8(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return utf16ToUtf8(bytes.substr(2), true);
  return std::string(bytes);
}

// Looks at the very start alone, so it must be given the text after textOf has taken off a mark.
bool isPlistForm(std::string_view text) {
  return text.starts_with("<?xml") || text.starts_with("<plist") || text.starts_with("bplist");
}

// As '/' is one of them, a comment right after an unquoted word needs a space before it: in
// key//note the whole is one word.
bool isWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("_.$:/-").find(c) != std::string_view::npos;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the text form entry by entry. Every reader returns false at a fault,
// which ends the table there.
class TextParser {
 public:
  explicit TextParser(std::string_view text) : text_(text) {}

  Table parse() {
    Table table;
    // Skipping fails only at an unclosed block comment and succeeds at the end of the text, hence
    // the second check.
    while (skipSpaceAndComments() && pos_ < text_.size()) {
      std::string key;
      std::string value;
      if (!entry(key, value)) break;
      // A key that comes twice keeps its last value.
      table.insert_or_assign(std::move(key), std::move(value));
    }
    return table;
  }

 private:
  // `"key" = "value";`, or `"key";` whose value is the key itself.
  bool entry(std::string& key, std::string& value) {
    if (!token(key) || !skipSpaceAndComments() || pos_ >= text_.size()) return false;
    if (text_[pos_] == ';') {
      ++pos_;
      value = key;
      return true;
    }
    if (text_[pos_] != '=') return false;
    ++pos_;
    if (!skipSpaceAndComments() || !token(value) || !skipSpaceAndComments()) return false;
    // The last entry needs its semicolon too: without it parse drops the pair, although key and
    // value are already filled.
    if (pos_ >= text_.size() || text_[pos_] != ';') return false;
    ++pos_;
    return true;
  }

  bool skipSpaceAndComments() {
    while (pos_ < text_.size()) {
      const std::string_view rest = text_.substr(pos_);
      if (rest.starts_with("/*")) {
        const std::size_t end = text_.find("*/", pos_ + 2);
        if (end == std::string_view::npos) return false;
        pos_ = end + 2;
      } else if (rest.starts_with("//")) {
        const std::size_t end = text_.find('\n', pos_);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
      } else if (std::string_view(" \t\r\n\f\v").find(text_[pos_]) != std::string_view::npos) {
        ++pos_;
      } else {
        return true;
      }
    }
    return true;
  }

  // The unquoted form replaces out but the quoted one appends to it, so callers pass an empty
  // string, as parse does for each entry.
  bool token(std::string& out) {
    if (pos_ >= text_.size()) return false;
    if (text_[pos_] == '"') return quoted(out);
    const std::size_t start = pos_;
    while (pos_ < text_.size() && isWordCharacter(text_[pos_])) ++pos_;
    out.assign(text_.substr(start, pos_ - start));
    // An unquoted token has at least one character; a quoted one may be empty.
    return pos_ > start;
  }

  bool quoted(std::string& out) {
    ++pos_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        out.push_back(c);
      } else if (!escape(out)) {
        return false;
      }
    }
    return false;
  }

  bool escape(std::string& out) {
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_++];
    switch (c) {
      case 'a':
        out.push_back('\a');
        return true;
      case 'b':
        out.push_back('\b');
        return true;
      case 'f':
        out.push_back('\f');
        return true;
      case 'n':
        out.push_back('\n');
        return true;
      case 'r':
        out.push_back('\r');
        return true;
      case 't':
        out.push_back('\t');
        return true;
      case 'v':
        out.push_back('\v');
        return true;
      case 'U':
      case 'u':
        return unicodeEscape(out);
      default:
        break;
    }
    if (c >= '0' && c <= '7') {
      // Gives the digit back, so that octalEscape reads all its digits itself.
      --pos_;
      octalEscape(out);
      return true;
    }
    out.push_back(c);  // \" \\ \' and any other character stand for themselves
    return true;
  }

  bool hexUnit(uint32_t& unit) {
    // pos_ never passes the end of the text, so the unsigned subtraction cannot wrap.
    if (text_.size() - pos_ < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hexValue(text_[pos_++]);
      if (digit < 0) return false;
      unit = (unit << 4U) | static_cast<uint32_t>(digit);
    }
    return true;
  }

  // \Uxxxx is one UTF-16 unit; a high surrogate must be followed by the
  // escape of its low surrogate.
  bool unicodeEscape(std::string& out) {
    uint32_t code = 0;
    if (!hexUnit(code) || isLowSurrogate(code)) return false;
    if (isHighSurrogate(code)) {
      uint32_t low = 0;
      const std::string_view rest = text_.substr(pos_);
      if (!(rest.starts_with("\\U") || rest.starts_with("\\u"))) return false;
      pos_ += 2;
      if (!hexUnit(low) || !isLowSurrogate(low)) return false;
      // \UD83D\UDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = combineSurrogates(code, low);
    }
    appendCharacter(out, code);
    return true;
  }

  void octalEscape(std::string& out) {
    uint32_t code = 0;
    // Takes three digits at most, as a Unicode code point: \351 is U+00E9, and \1012 is an A
    // followed by the digit 2.
    for (int i = 0; i < 3 && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '7'; ++i) {
      code = (code << 3U) | static_cast<uint32_t>(text_[pos_++] - '0');
    }
    appendCharacter(out, code);
  }

  // A NUL would cut the text short wherever it is used as a C string.
  static void appendCharacter(std::string& out, uint32_t code) {
    if (code != 0) appendUtf8(out, code);
  }

  // Not a copy: the string behind it must outlive the parser, as the local one in
  // parseStringsTable does.
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::map<std::string, std::string> parseStringsTable(const std::string& bytes) {
  const std::string text = textOf(bytes);
  if (isPlistForm(text)) {
    const auto dictionary = PlistDictionary::fromBytes(text, "Localizable.strings");
    // A property list that cannot be read gives an empty table; the text form is not tried on it.
    if (!dictionary) return {};
    Table table;
    for (auto& [key, value] : dictionary->stringEntries()) table.insert_or_assign(key, value);
    return table;
  }
  return TextParser(text).parse();
}

}  // namespace platform
