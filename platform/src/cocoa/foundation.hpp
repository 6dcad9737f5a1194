#pragma once

#import <Foundation/Foundation.h>

#include <optional>
#include <string>

// What the Cocoa back end's files share: strings between C++ and Foundation,
// and an autorelease pool for the scope of a call.
//
// Foundation's exceptions are caught as @catch (id): GCC's Objective-C++
// crashes in the unwinder matching a class in @catch against the GNU
// runtime's exceptions.
namespace platform::cocoa {

// Drains, at the end of a scope, what the Foundation calls inside it
// autoreleased; each entry point into the back end has one, since callers
// (the launcher's thread, the JVM's) have none of their own.
class Pool {
 public:
  Pool() : pool_([[NSAutoreleasePool alloc] init]) {}
  ~Pool() { [pool_ drain]; }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

 private:
  NSAutoreleasePool* pool_;
};

// An autoreleased string of the UTF-8 text; a byte that begins no
// well-formed sequence becomes U+FFFD, as nothing of Foundation takes it.
NSString* toNSString(const std::string& text);
// The UTF-8 text of a string; empty for nil.
std::string toStdString(NSString* text);
// A path's bytes as the file system takes them.
std::string fileSystemPath(NSString* path);

// The variable's value; nothing when it is unset or empty.
std::optional<std::string> environmentValue(const char* name);

}  // namespace platform::cocoa
