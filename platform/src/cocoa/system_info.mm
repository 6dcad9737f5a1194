#include "platform/system_info.hpp"

#include <limits>

#include "foundation.hpp"
#include "injected_answers.hpp"
#include "platform/paths.hpp"

namespace platform {

// A sandboxed application's home folder is its container,
// ~/Library/Containers/<identifier>/Data, and the system names the container
// in its environment.
bool insideSandboxContainer() {
  if (const auto inside = detail::injectedInsideSandboxContainer()) return *inside;
  if (cocoa::environmentValue("APP_SANDBOX_CONTAINER_ID")) return true;
  const cocoa::Pool pool;
  return cocoa::toStdString(NSHomeDirectory()).find("/Library/Containers/") != std::string::npos;
}

std::int64_t physicalMemory() {
  if (const auto bytes = detail::injectedPhysicalMemory()) return *bytes;
  const cocoa::Pool pool;
  const unsigned long long bytes = [[NSProcessInfo processInfo] physicalMemory];
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(bytes > kMax ? kMax : bytes);
}

}  // namespace platform
