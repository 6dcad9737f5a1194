#include "platform/autorelease_pool.hpp"

#import <Foundation/Foundation.h>

#include "thread_pool.hpp"

namespace platform {

AutoreleasePool::AutoreleasePool() : scope_(reinterpret_cast<std::uintptr_t>([[NSAutoreleasePool alloc] init])) {}

AutoreleasePool::~AutoreleasePool() { [reinterpret_cast<NSAutoreleasePool*>(scope_) drain]; }

void AutoreleasePool::add(NSString* object) {
  detail::ensureAutoreleasePool();
  [object autorelease];
}

}  // namespace platform
