#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "hostbridge.h"
#include "java_exception.hpp"
#include "platform/string.hpp"

namespace {

static_assert(sizeof(jchar) == sizeof(char16_t), "Java and the platform share UTF-16 units");

const char16_t* platformUnits(const jchar* units) { return reinterpret_cast<const char16_t*>(units); }
char16_t* platformUnits(jchar* units) { return reinterpret_cast<char16_t*>(units); }

// The platform's lengths are 64-bit; a Java string's is a jsize. The count
// keeps the low 32 bits; one that comes out negative cannot be a buffer size.
jsize javaLength(std::size_t length) { return static_cast<jsize>(static_cast<std::uint32_t>(length)); }

// The characters of a Java string, given back to the JVM when the scope ends.
class StringChars final {
 public:
  StringChars(JNIEnv* env, jstring string) : env_(env), string_(string), chars_(env->GetStringChars(string, nullptr)) {}
  ~StringChars() {
    if (chars_ != nullptr) env_->ReleaseStringChars(string_, chars_);
  }
  StringChars(const StringChars&) = delete;
  StringChars& operator=(const StringChars&) = delete;
  StringChars(StringChars&&) = delete;
  StringChars& operator=(StringChars&&) = delete;

  [[nodiscard]] const jchar* get() const noexcept { return chars_; }

 private:
  JNIEnv* env_;
  jstring string_;
  const jchar* chars_;
};

// The scratch copy of the two Create... functions: on the stack for texts up
// to the size of a long path, so paths cost no heap allocation; longer texts
// borrow heap memory for the call.
class ScratchUnits final {
 public:
  static constexpr jsize kStackUnits = 4096;

  explicit ScratchUnits(jsize length)
      : data_(length <= kStackUnits
                  ? stack_.data()
                  : (heap_ = std::make_unique_for_overwrite<jchar[]>(static_cast<std::size_t>(length))).get()) {}
  ScratchUnits(const ScratchUnits&) = delete;
  ScratchUnits& operator=(const ScratchUnits&) = delete;
  ScratchUnits(ScratchUnits&&) = delete;
  ScratchUnits& operator=(ScratchUnits&&) = delete;
  ~ScratchUnits() = default;

  [[nodiscard]] jchar* data() const noexcept { return data_; }

 private:
  std::array<jchar, kStackUnits> stack_;
  std::unique_ptr<jchar[]> heap_;
  jchar* data_;
};

jstring copyToJavaString(JNIEnv* env, const NSString* string, jsize length) {
  const ScratchUnits buffer(length);
  platform::getCharacters(string, platformUnits(buffer.data()), {0, static_cast<std::size_t>(length)});
  return env->NewString(buffer.data(), length);
}

struct FreeUnits {
  void operator()(jchar* units) const noexcept { std::free(units); }
};

}  // namespace

extern "C" {

NSString* ConvertToNSString(JNIEnv* env, jstring javaString) {
  if (javaString == nullptr) return nullptr;
  const StringChars chars(env, javaString);
  if (chars.get() == nullptr) return nullptr;
  const jsize length = env->GetStringLength(javaString);
  return platform::stringWithCharacters(platformUnits(chars.get()), static_cast<std::size_t>(length));
}

jstring CreateJavaStringFromNSString(JNIEnv* env, NSString* str) {
  if (str == nullptr) return nullptr;
  const jsize length = javaLength(platform::length(str));
  if (length < 0) return nullptr;
  return copyToJavaString(env, str, length);
}

jstring CreateJavaStringFromCFStringRef(JNIEnv* env, CFStringRef str) {
  if (str == nullptr) return nullptr;
  const jsize length = javaLength(platform::length(str));
  if (length < 0) return nullptr;
  return copyToJavaString(env, str, length);
}

jstring NSStringToJavaString(JNIEnv* env, NSString* str) {
  if (str == nullptr) return nullptr;
  const jsize length = javaLength(platform::length(str));
  if (length < 0) return nullptr;
  // Not calloc: glibc's calloc skips the per-thread cache that malloc uses,
  // and the copy below writes every unit of the buffer anyway.
  std::unique_ptr<jchar, FreeUnits> buffer(
      static_cast<jchar*>(std::malloc(static_cast<std::size_t>(length) * sizeof(jchar))));
  if (!buffer) return nullptr;
  platform::getCharacters(str, platformUnits(buffer.get()), {0, static_cast<std::size_t>(length)});
  const jstring result = env->NewString(buffer.get(), length);
  // Freed before the check, so that a raised exception leaks nothing.
  buffer.reset();
  hostbridge::CheckPendingJavaException(env);
  return result;
}

jstring NormalizedPathJavaStringFromNSString(JNIEnv* env, NSString* path) {
  if (path == nullptr) return nullptr;
  const platform::OwnedString composed = platform::precomposedStringWithCanonicalMapping(path);
  return NSStringToJavaString(env, composed.get());
}

}  // extern "C"
