#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace platform {
class OwnedString;
}

// The platform's string object, named as Foundation names it and declared in
// the global namespace so that C code sees the same type through
// `typedef struct NSString NSString`. Immutable UTF-16 text with a reference
// count; a new object has one reference, owned by whoever made it.
struct NSString final {
 public:
  // A part of a string, in UTF-16 units.
  struct Range {
    std::size_t location;
    std::size_t length;
  };

  NSString(const NSString&) = delete;
  NSString& operator=(const NSString&) = delete;
  NSString(NSString&&) = delete;
  NSString& operator=(NSString&&) = delete;

  // A copy of the units, handed to the calling thread's autorelease pool, so
  // the caller owns no reference.
  static NSString* stringWithCharacters(const char16_t* characters, std::size_t length);

  [[nodiscard]] std::size_t length() const noexcept { return length_; }
  [[nodiscard]] std::u16string_view characters() const noexcept { return {units(), length_}; }
  // Copies every unit into buffer, which holds at least length() units.
  void getCharacters(char16_t* buffer) const noexcept;
  // Copies the units of range into buffer; a range past the end raises
  // NSRangeException.
  void getCharacters(char16_t* buffer, Range range) const;

  // The text in Unicode Normalization Form C. Text that already is in that
  // form comes back as this same object, without a copy.
  [[nodiscard]] platform::OwnedString precomposedStringWithCanonicalMapping();

  // The text as UTF-8, the encoding of file names here; an unpaired
  // surrogate becomes U+FFFD.
  [[nodiscard]] std::string fileSystemRepresentation() const;

  NSString* retain() noexcept;
  void release() noexcept;
  // Hands one reference that the caller owns to the calling thread's
  // autorelease pool.
  NSString* autorelease();
  [[nodiscard]] std::size_t retainCount() const noexcept;

 private:
  friend class platform::OwnedString;
  explicit NSString(std::size_t length) noexcept : length_(length) {}
  ~NSString() = default;

  // The units follow the object in the same allocation: one allocation per
  // string keeps conversions close to the cost of the copy itself.
  static NSString* allocate(std::size_t length);
  [[nodiscard]] const char16_t* units() const noexcept { return reinterpret_cast<const char16_t*>(this + 1); }
  [[nodiscard]] char16_t* mutableUnits() noexcept { return reinterpret_cast<char16_t*>(this + 1); }

  std::atomic<std::size_t> count_{1};
  std::size_t length_;
};

namespace platform {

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
    return OwnedString(object == nullptr ? nullptr : object->retain());
  }

  OwnedString(const OwnedString& other) noexcept : object_(other.object_) {
    if (object_ != nullptr) object_->retain();
  }
  OwnedString(OwnedString&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  OwnedString& operator=(OwnedString other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~OwnedString() {
    if (object_ != nullptr) object_->release();
  }

  [[nodiscard]] NSString* get() const noexcept { return object_; }
  NSString* operator->() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }
  // Gives the reference to the caller, who then owns it.
  [[nodiscard]] NSString* detach() noexcept { return std::exchange(object_, nullptr); }

 private:
  friend struct ::NSString;
  explicit OwnedString(NSString* object) noexcept : object_(object) {}

  NSString* object_ = nullptr;
};

}  // namespace platform
