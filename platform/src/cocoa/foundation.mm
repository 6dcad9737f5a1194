#include "foundation.hpp"

#include <cstdlib>

#include "text/utf_conversion.hpp"

namespace platform::cocoa {

NSString* toNSString(const std::string& text) {
  const std::string wellFormed =
      detail::isWellFormedUtf8(text)
          ? text
          : detail::utf16ToUtf8(detail::utf8ToUtf16(text, detail::OnFault::replace).value_or(u""),
                                detail::OnFault::replace)
                .value_or("");
  NSString* string = [[NSString alloc] initWithBytes:wellFormed.data()
                                              length:wellFormed.size()
                                            encoding:NSUTF8StringEncoding];
  return [string autorelease];
}

std::string toStdString(NSString* text) {
  if (text == nil) return {};
  const char* bytes = [text UTF8String];
  return bytes != nullptr ? std::string(bytes) : std::string();
}

std::string fileSystemPath(NSString* path) {
  if (path == nil) return {};
  @try {
    return [path fileSystemRepresentation];
  } @catch (id) {
    return toStdString(path);
  }
}

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace platform::cocoa
