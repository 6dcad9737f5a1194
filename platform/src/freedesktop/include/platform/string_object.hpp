#pragma once

#include <atomic>
#include <cstddef>

namespace platform::detail {
struct StringStorage;
}

// The Linux back end's string object: the reference count and length, with
// the UTF-16 units following the object in the same allocation, so that one
// allocation per string keeps conversions close to the cost of the copy
// itself.
struct NSString final {
 public:
  NSString(const NSString&) = delete;
  NSString& operator=(const NSString&) = delete;
  NSString(NSString&&) = delete;
  NSString& operator=(NSString&&) = delete;

 private:
  friend struct platform::detail::StringStorage;
  explicit NSString(std::size_t length) noexcept : length_(length) {}
  ~NSString() = default;

  std::atomic<std::size_t> count_{1};
  std::size_t length_;
};

namespace platform {

namespace detail {

// What the string functions reach inside the object.
struct StringStorage {
  static NSString* allocate(std::size_t length);
  static void destroy(NSString* string) noexcept;
  static std::atomic<std::size_t>& count(const NSString* string) noexcept {
    return const_cast<NSString*>(string)->count_;
  }
  static std::size_t length(const NSString* string) noexcept { return string->length_; }
  static void setLength(NSString* string, std::size_t length) noexcept { string->length_ = length; }
  static const char16_t* units(const NSString* string) noexcept {
    return reinterpret_cast<const char16_t*>(string + 1);
  }
  static char16_t* units(NSString* string) noexcept { return reinterpret_cast<char16_t*>(string + 1); }
};

}  // namespace detail

// The calls the bridge makes for every conversion, inline so that they cost
// no call.
inline std::size_t length(const NSString* string) noexcept { return detail::StringStorage::length(string); }

inline NSString* retain(NSString* string) noexcept {
  detail::StringStorage::count(string).fetch_add(1, std::memory_order_relaxed);
  return string;
}

inline void release(NSString* string) noexcept {
  if (detail::StringStorage::count(string).fetch_sub(1, std::memory_order_acq_rel) == 1) {
    detail::StringStorage::destroy(string);
  }
}

inline std::size_t retainCount(const NSString* string) noexcept {
  return detail::StringStorage::count(string).load(std::memory_order_relaxed);
}

}  // namespace platform
