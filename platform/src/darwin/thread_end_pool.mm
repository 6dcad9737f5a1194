#include "thread_pool.hpp"

namespace platform::detail {

// Apple's threads release what they autoreleased with no pool open as they
// end.
void ensureAutoreleasePool() {}

}  // namespace platform::detail
