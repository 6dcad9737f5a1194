#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

// The platform's string object, named as Foundation names it and living in
// the global namespace, so that C code sees the same type through
// `typedef struct NSString NSString`. Immutable UTF-16 text with a reference
// count; a new object has one reference, owned by whoever made it. The back
// end defines the type (Foundation's own class on Cocoa), and may define the
// operations below inline.
#include "platform/string_object.hpp"

namespace platform {

class OwnedString;

// A part of a string, in UTF-16 units.
struct StringRange {
  std::size_t location;
  std::size_t length;
};

// A copy of the units, handed to the calling thread's autorelease pool, so
// the caller owns no reference.
NSString* stringWithCharacters(const char16_t* characters, std::size_t length);

std::size_t length(const NSString* string) noexcept;
// Copies the units of range into buffer; a range past the end raises
// platform::Exception named NSRangeException and copies nothing.
void getCharacters(const NSString* string, char16_t* buffer, StringRange range);

// The text in Unicode Normalization Form C. Text that already is in that
// form comes back as this same object, without a copy.
OwnedString precomposedStringWithCanonicalMapping(NSString* string);

// The text as UTF-8, the encoding of file names here; an unpaired surrogate
// becomes U+FFFD.
std::string fileSystemRepresentation(const NSString* string);

NSString* retain(NSString* string) noexcept;
void release(NSString* string) noexcept;
// Hands one reference that the caller owns to the calling thread's
// autorelease pool.
NSString* autorelease(NSString* string);
std::size_t retainCount(const NSString* string) noexcept;

// One owned reference to a string, released when the owner ends.
class OwnedString final {
 public:
  OwnedString() noexcept = default;
  // A new string holding a copy of text.
  static OwnedString withCharacters(std::u16string_view text);
  // A new string from a file name's bytes, read as UTF-8; a byte that is not
  // part of a valid sequence becomes U+FFFD, as Java reads such names.
  static OwnedString withFileSystemRepresentation(std::string_view bytes);
  // Takes over a reference that the caller owns.
  static OwnedString adopt(NSString* object) noexcept { return OwnedString(object); }
  // Adds a reference of its own.
  static OwnedString retain(NSString* object) noexcept {
    return OwnedString(object == nullptr ? nullptr : platform::retain(object));
  }

  OwnedString(const OwnedString& other) noexcept : object_(other.object_) {
    if (object_ != nullptr) platform::retain(object_);
  }
  OwnedString(OwnedString&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  OwnedString& operator=(OwnedString other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~OwnedString() {
    if (object_ != nullptr) platform::release(object_);
  }

  [[nodiscard]] NSString* get() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }
  // Gives the reference to the caller, who then owns it.
  [[nodiscard]] NSString* detach() noexcept { return std::exchange(object_, nullptr); }

 private:
  explicit OwnedString(NSString* object) noexcept : object_(object) {}

  NSString* object_ = nullptr;
};

}  // namespace platform
