#pragma once

namespace platform::detail {

// Makes sure the calling thread has an autorelease pool before something is
// autoreleased on it: with none open, a pool of the thread's own, drained
// when the thread ends, as Apple's threads do of themselves.
void ensureAutoreleasePool();

}  // namespace platform::detail
