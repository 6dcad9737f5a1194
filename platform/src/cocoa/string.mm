#include "platform/string.hpp"

#import <Foundation/Foundation.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/exception.hpp"
#include "utf_conversion.hpp"

namespace platform {
namespace {

const unichar* foundationUnits(const char16_t* units) { return reinterpret_cast<const unichar*>(units); }
unichar* foundationUnits(char16_t* units) { return reinterpret_cast<unichar*>(units); }
NSString* mutableObject(const NSString* string) { return const_cast<NSString*>(string); }

std::u16string unitsOf(const NSString* string) {
  std::u16string units([string length], u'\0');
  [mutableObject(string) getCharacters:foundationUnits(units.data()) range:NSMakeRange(0, units.size())];
  return units;
}

}  // namespace

NSString* stringWithCharacters(const char16_t* characters, std::size_t length) {
  return [NSString stringWithCharacters:foundationUnits(characters) length:length];
}

std::size_t length(const NSString* string) noexcept { return [string length]; }

// Checked here rather than left to Foundation, whose NSRangeException is an
// Objective-C exception, not one of the platform's.
void getCharacters(const NSString* string, char16_t* buffer, StringRange range) {
  const std::size_t units = [string length];
  if (range.location > units || range.length > units - range.location) {
    throw Exception("NSRangeException", "Range {" + std::to_string(range.location) + ", " +
                                            std::to_string(range.length) + "} out of bounds; string length " +
                                            std::to_string(units));
  }
  [mutableObject(string) getCharacters:foundationUnits(buffer) range:NSMakeRange(range.location, range.length)];
}

// Foundation may answer with an equal copy; the contract gives the same
// object back for text already composed.
OwnedString precomposedStringWithCanonicalMapping(NSString* string) {
  NSString* composed = [string precomposedStringWithCanonicalMapping];
  if (composed == string || unitsOf(composed) == unitsOf(string)) return OwnedString::retain(string);
  return OwnedString::retain(composed);
}

// The converter of the platform's shared code rather than Foundation's
// fileSystemRepresentation, which raises for an unpaired surrogate and on
// GNUstep follows the locale's encoding.
std::string fileSystemRepresentation(const NSString* string) {
  return *detail::utf16ToUtf8(unitsOf(string), detail::OnFault::replace);
}

NSString* retain(NSString* string) noexcept { return [string retain]; }

void release(NSString* string) noexcept { [string release]; }

NSString* autorelease(NSString* string) { return [string autorelease]; }

std::size_t retainCount(const NSString* string) noexcept { return [mutableObject(string) retainCount]; }

OwnedString OwnedString::withCharacters(std::u16string_view text) {
  return OwnedString([[NSString alloc] initWithCharacters:foundationUnits(text.data()) length:text.size()]);
}

OwnedString OwnedString::withFileSystemRepresentation(std::string_view bytes) {
  return withCharacters(*detail::utf8ToUtf16(bytes, detail::OnFault::replace));
}

}  // namespace platform
