/*
 * Implements a reference-counted UTF-16 string whose header and characters share one memory block,
 * with Unicode composition and UTF-8 conversion done by ICU. New strings are allocated at their
 * full length, filled in place and held by an OwnedString until handed on. ICU's 32-bit lengths
 * limit what can be composed or converted, and its errors surface as platform exceptions.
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
  // The OR can exceed every single unit: U+0100 and U+0200 together give 0x300, so that text goes
  // to the full check although neither unit is a combining mark. The error is only ever in this
  // direction.
  constexpr char16_t kFirstCombiningMark = 0x300;
  constexpr std::size_t kUnitsPerWord = sizeof(std::uint64_t) / sizeof(char16_t);
  std::uint64_t bits = 0;
  std::size_t index = 0;
  for (; index + kUnitsPerWord <= text.size(); index += kUnitsPerWord) {
    std::uint64_t word = 0;
    // Copied rather than read through a cast pointer, since the text need not be aligned for a
    // 64-bit load.
    std::memcpy(&word, text.data() + index, sizeof(word));
    bits |= word;
  }
  for (; index < text.size(); ++index) bits |= text[index];
  // Folds the four 16-bit lanes into the lowest one, which then holds the OR of all units.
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

NSString* NSString::allocate(std::size_t length) {
  // The largest length whose byte count, header included, still fits size_t; beyond it the sum
  // below would wrap and the block come out too small.
  constexpr std::size_t maximum = (std::numeric_limits<std::size_t>::max() - sizeof(NSString)) / sizeof(char16_t);
  if (length > maximum) throw std::bad_alloc();
  void* memory = ::operator new(sizeof(NSString) + length * sizeof(char16_t));
  // Built by placement new in a raw block, which is why release runs the destructor and frees the
  // memory by hand.
  return new (memory) NSString(length);
}

NSString* NSString::stringWithCharacters(const char16_t* characters, std::size_t length) {
  platform::OwnedString string = platform::OwnedString::withCharacters({characters, length});
  platform::AutoreleasePool::add(string.get());
  // detach gives up the reference without releasing it, for that release is now the pool's to
  // make.
  return string.detach();
}

void NSString::getCharacters(char16_t* buffer) const noexcept { std::copy_n(units(), length_, buffer); }

void NSString::getCharacters(char16_t* buffer, Range range) const {
  // Testing location first keeps the subtraction from wrapping, and no sum is formed that could
  // overflow. With length 5, {5, 0} passes and {3, 3} fails because 3 > 2.
  if (range.location > length_ || range.length > length_ - range.location) {
    throw platform::Exception("NSRangeException", "Range {" + std::to_string(range.location) + ", " +
                                                      std::to_string(range.length) + "} out of bounds; string length " +
                                                      std::to_string(length_));
  }
  std::copy_n(units() + range.location, range.length, buffer);
}

platform::OwnedString NSString::precomposedStringWithCanonicalMapping() {
  // ICU counts in 32-bit lengths; longer text cannot become a Java string
  // either, so it is left as it is.
  if (belowCombiningMarks(characters()) ||
      length_ > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return platform::OwnedString::retain(this);
  }
  const auto length = static_cast<std::int32_t>(length_);
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  checkNormalization(status);
  const bool composed = unorm2_isNormalized(nfc, units(), length, &status) != 0;
  checkNormalization(status);
  // The result is then this very object with one more reference, not a copy.
  if (composed) return platform::OwnedString::retain(this);

  // A first pass without a buffer only measures: "e" followed by U+0301 needs 1 unit. ICU reports
  // this as a buffer overflow, which is expected, and the status must be cleared because ICU does
  // nothing when handed a failed one.
  const std::int32_t needed = unorm2_normalize(nfc, units(), length, nullptr, 0, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR) checkNormalization(status);
  status = U_ZERO_ERROR;
  platform::OwnedString result(allocate(static_cast<std::size_t>(needed)));
  unorm2_normalize(nfc, units(), length, result->mutableUnits(), needed, &status);
  checkNormalization(status);
  return result;
}

NSString* NSString::retain() noexcept {
  // Relaxed order is enough, as the caller already holds a reference that keeps the string alive.
  count_.fetch_add(1, std::memory_order_relaxed);
  return this;
}

void NSString::release() noexcept {
  // fetch_sub returns the count before the decrement, so 1 means this was the last reference. The
  // acquire-release order makes other threads' earlier use of the string finish before it is
  // destroyed.
  if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    this->~NSString();
    ::operator delete(this);
  }
}

NSString* NSString::autorelease() {
  platform::AutoreleasePool::add(this);
  return this;
}

std::string NSString::fileSystemRepresentation() const {
  constexpr UChar32 kReplacement = 0xFFFD;
  // Keeps the tripled size within 32 bits: 715827882 units give 2147483646 bytes.
  if (length_ > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 3)) {
    throw std::bad_alloc();
  }
  // At most three UTF-8 bytes for each UTF-16 unit.
  std::string bytes(length_ * 3, '\0');
  std::int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  // An unpaired surrogate becomes U+FFFD instead of failing the conversion, so such text does not
  // survive a round trip.
  u_strToUTF8WithSub(bytes.data(), static_cast<std::int32_t>(bytes.size()), &written, units(),
                     static_cast<std::int32_t>(length_), kReplacement, nullptr, &status);
  // A result that fills the buffer leaves no room for ICU's closing NUL; that is a warning, which
  // U_FAILURE does not count.
  checkConversion(status);
  bytes.resize(static_cast<std::size_t>(written));
  return bytes;
}

// Only a snapshot: other threads may change the count before the caller looks at it.
std::size_t NSString::retainCount() const noexcept { return count_.load(std::memory_order_relaxed); }

namespace platform {

OwnedString OwnedString::withCharacters(std::u16string_view text) {
  OwnedString result(NSString::allocate(text.size()));
  std::copy(text.begin(), text.end(), result->mutableUnits());
  return result;
}

OwnedString OwnedString::withFileSystemRepresentation(std::string_view bytes) {
  constexpr UChar32 kReplacement = 0xFFFD;
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::bad_alloc();
  }
  // Never more UTF-16 units than UTF-8 bytes.
  OwnedString result(NSString::allocate(bytes.size()));
  std::int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(result->mutableUnits(), static_cast<std::int32_t>(bytes.size()), &written, bytes.data(),
                       static_cast<std::int32_t>(bytes.size()), kReplacement, nullptr, &status);
  checkConversion(status);
  // Only the length shrinks, the block keeps its size: the two bytes of "é" reserve two units and
  // use one.
  result->length_ = static_cast<std::size_t>(written);
  return result;
}

}  // namespace platform
