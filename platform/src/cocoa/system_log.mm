#include "platform/system_log.hpp"

#include "foundation.hpp"
#include "system_differences.hpp"

namespace platform {

// NSLog writes "date time name[pid:tid] message" to standard error, one
// write a line.
void systemLog(const std::string& message) {
  const cocoa::Pool pool;
  NSLog(@"%@", cocoa::toNSString(message));
  cocoa::logToSystemLog(message);
}

}  // namespace platform
