#include "platform/autorelease_pool.hpp"

#import <Foundation/Foundation.h>

#include "thread_pool.hpp"

namespace platform {

namespace detail {

#ifdef GNUSTEP
namespace {

// GNUstep leaks what a thread autoreleases with no pool open, where Apple's
// threads release it when they end: the first such object gets a pool of the
// thread's own, the outermost, drained as the thread ends.
struct ThreadEndPool {
  NSAutoreleasePool* pool = nil;

  ThreadEndPool() = default;
  ThreadEndPool(const ThreadEndPool&) = delete;
  ThreadEndPool& operator=(const ThreadEndPool&) = delete;
  ThreadEndPool(ThreadEndPool&&) = delete;
  ThreadEndPool& operator=(ThreadEndPool&&) = delete;
  ~ThreadEndPool() {
    if (pool != nil) [pool drain];
  }
};

thread_local ThreadEndPool threadEndPool;

}  // namespace

void ensureAutoreleasePool() {
  if (threadEndPool.pool == nil && GSCurrentThread()->_autorelease_vars.current_pool == nil) {
    threadEndPool.pool = [[NSAutoreleasePool alloc] init];
  }
}
#else
void ensureAutoreleasePool() {}
#endif

}  // namespace detail

AutoreleasePool::AutoreleasePool() : scope_(reinterpret_cast<std::uintptr_t>([[NSAutoreleasePool alloc] init])) {}

AutoreleasePool::~AutoreleasePool() { [reinterpret_cast<NSAutoreleasePool*>(scope_) drain]; }

void AutoreleasePool::add(NSString* object) {
  detail::ensureAutoreleasePool();
  [object autorelease];
}

}  // namespace platform
