// Localizable.strings bytes: the text form in UTF-8 or UTF-16, or a plist.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "platform/strings_table.hpp"

namespace {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Quotes and backslashes get a backslash in front, so a"b is written as "a\"b"; a bare quote
    // would end the string early when read back.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto table = platform::parseStringsTable(std::string(reinterpret_cast<const char*>(data), size));
  std::string written;
  for (const auto& [key, value] : table) written += quoted(key) + " = " + quoted(value) + ";\n";
  // An input that gives an empty table writes no text, which must parse to an empty table again.
  fuzz::require(platform::parseStringsTable(written) == table, "the entries read back from the text form");
  return 0;
}
