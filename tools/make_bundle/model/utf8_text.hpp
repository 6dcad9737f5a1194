#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace make_bundle {

// The length of the UTF-8 sequence at the start of text, 0 when there is
// none: no overlong forms, surrogates or values past U+10FFFF.
std::size_t utf8SequenceLength(std::string_view text);

// Whether text is UTF-8 that XML 1.0 carries as it is: no control
// characters but tab and line feed (a carriage return would come back as a
// line feed), and neither U+FFFE nor U+FFFF.
bool isXmlText(std::string_view text);

// The text with ASCII letters in lower case, the rest as it is: how MIME
// types and desktop files' keys compare, whatever the locale.
std::string asciiLowerCase(std::string_view text);

}  // namespace make_bundle
