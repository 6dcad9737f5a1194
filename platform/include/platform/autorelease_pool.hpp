#pragma once

#include <cstddef>

struct NSString;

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
  std::size_t mark_;
};

}  // namespace platform
