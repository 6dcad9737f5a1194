#pragma once

#include <cstdint>

#include "platform/string_object.hpp"

namespace platform {

// A scope of the calling thread's autorelease pool. Objects autoreleased
// while it is the thread's innermost scope are released when it ends; objects
// autoreleased on a thread with no scope open are released when the thread
// ends. Scopes nest and live on the stack of the thread that opened them.
class AutoreleasePool final {
 public:
  AutoreleasePool();
  ~AutoreleasePool();
  AutoreleasePool(const AutoreleasePool&) = delete;
  AutoreleasePool& operator=(const AutoreleasePool&) = delete;
  AutoreleasePool(AutoreleasePool&&) = delete;
  AutoreleasePool& operator=(AutoreleasePool&&) = delete;

  // Takes over one reference to object; if that fails (std::bad_alloc), the
  // caller still owns it.
  static void add(NSString* object);

 private:
  // What the back end keeps for the scope: where it begins in the thread's
  // list (Linux), or the pool object (Cocoa).
  std::uintptr_t scope_;
};

}  // namespace platform
