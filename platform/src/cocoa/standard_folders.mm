#include "platform/standard_folders.hpp"

#include "foundation.hpp"

namespace platform {

// The header's constants carry Foundation's values.
std::vector<std::string> searchPathForDirectoriesInDomains(SearchPathDirectory directory,
                                                           SearchPathDomainMask domainMask, bool expandTilde) {
  const cocoa::Pool pool;
  NSArray* found =
      NSSearchPathForDirectoriesInDomains(static_cast<NSSearchPathDirectory>(directory),
                                          static_cast<NSSearchPathDomainMask>(domainMask), expandTilde ? YES : NO);
  std::vector<std::string> paths;
  paths.reserve([found count]);
  for (NSUInteger i = 0; i < [found count]; ++i) paths.push_back(cocoa::fileSystemPath([found objectAtIndex:i]));
  return paths;
}

}  // namespace platform
