#include "platform/system_version.hpp"

#include <mutex>
#include <optional>
#include <tuple>

#include "foundation.hpp"
#include "injected_answers.hpp"
#include "system_differences.hpp"

namespace platform {
namespace {

// Read by any thread; a test sets it before the calls it makes.
struct InjectedVersion {
  std::mutex mutex;
  std::optional<OperatingSystemVersion> version;
};

InjectedVersion& injected() {
  static InjectedVersion value;
  return value;
}

}  // namespace

bool isOperatingSystemAtLeastVersion(OperatingSystemVersion version) {
  std::optional<OperatingSystemVersion> running;
  {
    const std::lock_guard lock(injected().mutex);
    running = injected().version;
  }
  if (!running) {
    const cocoa::Pool pool;
    running = cocoa::runningSystemVersion();
  }
  if (!running) return true;
  return std::tie(running->majorVersion, running->minorVersion, running->patchVersion) >=
         std::tie(version.majorVersion, version.minorVersion, version.patchVersion);
}

namespace detail {

void injectOperatingSystemVersion(std::optional<OperatingSystemVersion> version) {
  const std::lock_guard lock(injected().mutex);
  injected().version = version;
}

}  // namespace detail

}  // namespace platform
