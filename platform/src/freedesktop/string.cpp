/*
 * Creates strings, copies characters out of them, composes them into Normalization Form C and
 * converts them to and from UTF-8 file system bytes. Each new string gets its memory from
 * StringStorage::allocate, sized before its units are written. Conversions go through ICU, whose
 * status codes the two check helpers turn into platform exceptions. Because ICU takes 32-bit
 * lengths, the functions that call it compare the size with that range before they cast.
 */
#include "platform/string.hpp"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/autorelease_pool.hpp"
#include "platform/exception.hpp"

namespace {

void checkNormalization(UErrorCode status) {
  if (U_FAILURE(status)) {
    throw platform::Exception("NSInternalInconsistencyException",
                              std::string("Unicode normalization failed: ") + u_errorName(status));
  }
}

// Whether every unit is below U+0300, where the combining marks begin: such
// text has nothing to compose and is in Normalization Form C already. Tested
// on the bitwise OR of all units, four at a time, which is cheap next to the
// full check; text the test cannot clear goes to that check.
bool belowCombiningMarks(std::u16string_view text) {
  // The OR is at least as large as each unit in it, so a result below 0x300 proves that every unit
  // is. The reverse does not hold: U+0100 and U+0200 together give 0x300, and such text merely
  // takes the slower path.
  constexpr char16_t kFirstCombiningMark = 0x300;
  constexpr std::size_t kUnitsPerWord = sizeof(std::uint64_t) / sizeof(char16_t);
  std::uint64_t bits = 0;
  std::size_t index = 0;
  for (; index + kUnitsPerWord <= text.size(); index += kUnitsPerWord) {
    std::uint64_t word = 0;
    // memcpy reads the four units without requiring the text to be aligned for a 64-bit load.
    std::memcpy(&word, text.data() + index, sizeof(word));
    bits |= word;
  }
  for (; index < text.size(); ++index) bits |= text[index];
  // Folds the four 16-bit lanes into the lowest one. Which unit landed in which lane does not
  // matter, so neither does byte order.
  bits |= bits >> 32U;
  bits |= bits >> 16U;
  return (bits & 0xFFFFU) < kFirstCombiningMark;
}

void checkConversion(UErrorCode status) {
  if (U_FAILURE(status)) {
    throw platform::Exception("NSCharacterConversionException",
                              std::string("UTF-8 conversion failed: ") + u_errorName(status));
  }
}

}  // namespace

namespace platform {
namespace detail {

// One block holds the NSString object and room for its units. The limit is checked first because
// length * sizeof(char16_t) could otherwise wrap round and yield a block that is too small.
NSString* StringStorage::allocate(std::size_t length) {
  constexpr std::size_t maximum = (std::numeric_limits<std::size_t>::max() - sizeof(NSString)) / sizeof(char16_t);
  if (length > maximum) throw std::bad_alloc();
  void* memory = ::operator new(sizeof(NSString) + length * sizeof(char16_t));
  return new (memory) NSString(length);
}

// Counterpart of allocate: the object was built by placement new in raw memory, so the destructor
// and the release of the block are two separate steps.
void StringStorage::destroy(NSString* string) noexcept {
  string->~NSString();
  ::operator delete(string);
}

}  // namespace detail

using detail::StringStorage;

NSString* stringWithCharacters(const char16_t* characters, std::size_t length) {
  OwnedString string = OwnedString::withCharacters({characters, length});
  // The pool is given the string while the local owner still holds it; detach then lets go of it
  // and returns the plain pointer.
  AutoreleasePool::add(string.get());
  return string.detach();
}

void getCharacters(const NSString* string, char16_t* buffer, StringRange range) {
  const std::size_t length = StringStorage::length(string);
  // Subtracting after the first test avoids the overflow that location + length could have. With 5
  // units, {3, 3} fails as 3 > 2, while {5, 0} passes and copies nothing.
  if (range.location > length || range.length > length - range.location) {
    throw Exception("NSRangeException", "Range {" + std::to_string(range.location) + ", " +
                                            std::to_string(range.length) + "} out of bounds; string length " +
                                            std::to_string(length));
  }
  std::copy_n(StringStorage::units(string) + range.location, range.length, buffer);
}

// Returns the same string, retained, when it needs no change, and a new one otherwise. The cheap
// test comes first, then ICU's own check, and only then the two-pass normalization.
OwnedString precomposedStringWithCanonicalMapping(NSString* string) {
  const std::size_t units = StringStorage::length(string);
  const char16_t* text = StringStorage::units(string);
  // ICU counts in 32-bit lengths; longer text cannot become a Java string
  // either, so it is left as it is.
  if (belowCombiningMarks({text, units}) ||
      units > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return OwnedString::retain(string);
  }
  const auto length = static_cast<std::int32_t>(units);
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  checkNormalization(status);
  const bool composed = unorm2_isNormalized(nfc, text, length, &status) != 0;
  checkNormalization(status);
  if (composed) return OwnedString::retain(string);

  // With no buffer and capacity 0 this call only measures. ICU reports the needed length together
  // with U_BUFFER_OVERFLOW_ERROR, which is the expected outcome here and not a failure.
  const std::int32_t needed = unorm2_normalize(nfc, text, length, nullptr, 0, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR) checkNormalization(status);
  // ICU functions return at once when the status passed in is already a failure, so the second
  // pass would write nothing without this reset.
  status = U_ZERO_ERROR;
  OwnedString result = OwnedString::adopt(StringStorage::allocate(static_cast<std::size_t>(needed)));
  // The buffer fits exactly, with no room for a terminator. ICU answers that with a warning, which
  // U_FAILURE does not count as an error.
  unorm2_normalize(nfc, text, length, StringStorage::units(result.get()), needed, &status);
  checkNormalization(status);
  return result;
}

NSString* autorelease(NSString* string) {
  AutoreleasePool::add(string);
  return string;
}

std::string fileSystemRepresentation(const NSString* string) {
  constexpr UChar32 kReplacement = 0xFFFD;
  const std::size_t length = StringStorage::length(string);
  // Dividing the limit by 3 keeps length * 3 within 32 bits, so both casts in the ICU call below
  // are exact.
  if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 3)) {
    throw std::bad_alloc();
  }
  // At most three UTF-8 bytes for each UTF-16 unit.
  std::string bytes(length * 3, '\0');
  std::int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  // An unpaired surrogate becomes U+FFFD instead of failing the conversion. A surrogate pair takes
  // 4 bytes for its 2 units, well within the 6 reserved.
  u_strToUTF8WithSub(bytes.data(), static_cast<std::int32_t>(bytes.size()), &written, StringStorage::units(string),
                     static_cast<std::int32_t>(length), kReplacement, nullptr, &status);
  checkConversion(status);
  // Cuts the worst-case buffer to what was written: "é" is 1 unit, reserves 3 bytes and keeps 2.
  bytes.resize(static_cast<std::size_t>(written));
  return bytes;
}

OwnedString OwnedString::withCharacters(std::u16string_view text) {
  OwnedString result(StringStorage::allocate(text.size()));
  std::copy(text.begin(), text.end(), StringStorage::units(result.get()));
  return result;
}

// Malformed UTF-8 turns into U+FFFD, so converting such bytes back does not give the original
// ones.
OwnedString OwnedString::withFileSystemRepresentation(std::string_view bytes) {
  constexpr UChar32 kReplacement = 0xFFFD;
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::bad_alloc();
  }
  // Never more UTF-16 units than UTF-8 bytes.
  OwnedString result(StringStorage::allocate(bytes.size()));
  std::int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(StringStorage::units(result.get()), static_cast<std::int32_t>(bytes.size()), &written,
                       bytes.data(), static_cast<std::int32_t>(bytes.size()), kReplacement, nullptr, &status);
  checkConversion(status);
  // The string was allocated for one unit per byte; its length now drops to the units really
  // written. The two bytes of "é" leave a length of 1.
  StringStorage::setLength(result.get(), static_cast<std::size_t>(written));
  return result;
}

}  // namespace platform
