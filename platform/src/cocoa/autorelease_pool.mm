#include "platform/autorelease_pool.hpp"

#import <Foundation/Foundation.h>

namespace platform {

AutoreleasePool::AutoreleasePool() : scope_(reinterpret_cast<std::uintptr_t>([[NSAutoreleasePool alloc] init])) {}

AutoreleasePool::~AutoreleasePool() { [reinterpret_cast<NSAutoreleasePool*>(scope_) drain]; }

void AutoreleasePool::add(NSString* object) { [object autorelease]; }

}  // namespace platform
