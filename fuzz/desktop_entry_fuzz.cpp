// The texts of a desktop entry, one between each NUL: name, comment,
// executable, icon and main class, then categories. A text the entry takes
// must come back from its line as it was given.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/desktop_entry.hpp"
#include "fuzz_support.hpp"
#include "model/tool_error.hpp"

namespace {

// A string value with the escapes of the format undone.
std::string unescaped(const std::string& value) {
  // One pass from left to right, so an escaped backslash is used up before the character after it
  // is looked at: two backslashes and an "n" give a backslash and an "n", not a line end. A
  // backslash at the very end has nothing to escape and is kept.
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    const char c = value[++i];
    text += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == 's' ? ' ' : c;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> texts = fuzz::splitOnNul(data, size);
  // Short inputs are filled up with empty texts, so that the indexes 0 to 4 exist and begin() + 5
  // is at most end(); with five texts or fewer there are no categories.
  texts.resize(std::max<std::size_t>(texts.size(), 5));
  make_bundle::DesktopEntry entry{.name = texts[0],
                                  .comment = texts[1].empty() ? std::nullopt : std::optional(texts[1]),
                                  .executable = "/" + texts[2],
                                  .icon = texts[3].empty() ? std::nullopt : std::optional("/" + texts[3]),
                                  .mimeTypes = {"text/plain"},
                                  .categories = {texts.begin() + 5, texts.end()},
                                  .windowClass = texts[4]};
  std::string text;
  try {
    text = make_bundle::desktopEntryText(entry);
  } catch (const make_bundle::InputError&) {
    // Refusing a text is allowed; the checks below hold only for entries that were written.
    return 0;
  }
  // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 character would be
  // negative there and count as control characters.
  fuzz::require(
      std::none_of(text.begin(), text.end(), [](char c) { return c != '\n' && static_cast<unsigned char>(c) < ' '; }),
      "no control character but the line ends");
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  fuzz::require(line == "[Desktop Entry]", "the group header comes first");
  while (std::getline(lines, line)) {
    // The first "=" ends the key, so a value may hold more of them: "Name=a=b" reads back as
    // "a=b".
    const auto equals = line.find('=');
    fuzz::require(equals != std::string::npos, "every line is a key and its value");
    const std::string key = line.substr(0, equals);
    // Unescaping comes after the split into lines, so a line end inside a name has to be written
    // as an escape; written raw, it would break the line and fail a check here.
    const std::string value = unescaped(line.substr(equals + 1));
    if (key == "Name") fuzz::require(value == entry.name, "the name reads back as given");
    if (key == "Comment") fuzz::require(value == *entry.comment, "the comment reads back as given");
    if (key == "Icon") fuzz::require(value == entry.icon->string(), "the icon's path reads back as given");
  }
  return 0;
}
