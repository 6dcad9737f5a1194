#include "platform/string.hpp"

#import <Foundation/Foundation.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/exception.hpp"
#include "text/utf_conversion.hpp"
#include "thread_pool.hpp"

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

// The text in runs split at each unpaired surrogate: the runs are
// well-formed, and each surrogate between them is a part of its own.
std::vector<std::u16string_view> wellFormedRuns(std::u16string_view text) {
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const char16_t unit = text[index];
    if (detail::isHighSurrogate(unit) && index + 1 < text.size() && detail::isLowSurrogate(text[index + 1])) {
      ++index;
    } else if (detail::isHighSurrogate(unit) || detail::isLowSurrogate(unit)) {
      parts.push_back(text.substr(start, index - start));
      parts.push_back(text.substr(index, 1));
      start = index + 1;
    }
  }
  parts.push_back(text.substr(start));
  return parts;
}

// GNUstep makes no string of text with an unpaired surrogate, which Java
// strings may hold; a format's %C takes one. Owned by the caller.
NSString* newString(std::u16string_view text) {
  NSString* string = [[NSString alloc] initWithCharacters:foundationUnits(text.data()) length:text.size()];
  if (string != nil || text.empty()) return string;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  NSMutableString* built = [NSMutableString stringWithCapacity:text.size()];
  for (const std::u16string_view part : wellFormedRuns(text)) {
    if (part.size() == 1 && (detail::isHighSurrogate(part[0]) || detail::isLowSurrogate(part[0]))) {
      [built appendFormat:@"%C", static_cast<unichar>(part[0])];
    } else {
      [built appendString:[NSString stringWithCharacters:foundationUnits(part.data()) length:part.size()]];
    }
  }
  string = [built copy];
  [pool drain];
  return string;
}

// GNUstep composes no text with an unpaired surrogate; no composition
// crosses one, so each run between them is composed alone.
std::u16string composedRuns(std::u16string_view text) {
  std::u16string composed;
  for (const std::u16string_view part : wellFormedRuns(text)) {
    NSString* run = [NSString stringWithCharacters:foundationUnits(part.data()) length:part.size()];
    composed += run == nil ? std::u16string(part) : unitsOf([run precomposedStringWithCanonicalMapping]);
  }
  return composed;
}

}  // namespace

NSString* stringWithCharacters(const char16_t* characters, std::size_t length) {
  detail::ensureAutoreleasePool();
  return [newString({characters, length}) autorelease];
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
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  const std::u16string text = unitsOf(string);
  NSString* composed = [string precomposedStringWithCanonicalMapping];
  const std::u16string units = composed != nil ? unitsOf(composed) : composedRuns(text);
  OwnedString result = units == text ? OwnedString::retain(string) : OwnedString::withCharacters(units);
  [pool drain];
  return result;
}

// The converter of the platform's shared code rather than Foundation's
// fileSystemRepresentation, which raises for an unpaired surrogate and on
// GNUstep follows the locale's encoding.
std::string fileSystemRepresentation(const NSString* string) {
  return *detail::utf16ToUtf8(unitsOf(string), detail::OnFault::replace);
}

NSString* retain(NSString* string) noexcept { return [string retain]; }

void release(NSString* string) noexcept { [string release]; }

NSString* autorelease(NSString* string) {
  detail::ensureAutoreleasePool();
  return [string autorelease];
}

std::size_t retainCount(const NSString* string) noexcept { return [mutableObject(string) retainCount]; }

OwnedString OwnedString::withCharacters(std::u16string_view text) { return OwnedString(newString(text)); }

OwnedString OwnedString::withFileSystemRepresentation(std::string_view bytes) {
  return withCharacters(*detail::utf8ToUtf16(bytes, detail::OnFault::replace));
}

}  // namespace platform
