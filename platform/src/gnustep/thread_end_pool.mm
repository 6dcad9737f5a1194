#include "thread_pool.hpp"

#import <Foundation/Foundation.h>

namespace platform::detail {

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

}  // namespace platform::detail
