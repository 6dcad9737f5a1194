#include "platform/call_stack.hpp"

#import <Foundation/Foundation.h>

namespace platform {

std::vector<std::string> callStackSymbols() {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  std::vector<std::string> lines;
  NSArray* symbols = [NSThread callStackSymbols];
  // The first frame is this function.
  for (NSUInteger index = 1; index < [symbols count]; ++index) {
    lines.emplace_back([[symbols objectAtIndex:index] UTF8String]);
  }
  [pool drain];
  return lines;
}

std::string arrayDescription(const std::vector<std::string>& elements) {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  NSMutableArray* array = [NSMutableArray arrayWithCapacity:elements.size()];
  for (const std::string& element : elements) [array addObject:[NSString stringWithUTF8String:element.c_str()]];
  std::string description = [[array description] UTF8String];
  [pool drain];
  return description;
}

}  // namespace platform
