#include "foundation.hpp"
#include "running_system.hpp"
#include "system_differences.hpp"

namespace platform::detail {

std::optional<OperatingSystemVersion> runningOperatingSystemVersion() {
  const cocoa::Pool pool;
  return cocoa::runningSystemVersion();
}

}  // namespace platform::detail
