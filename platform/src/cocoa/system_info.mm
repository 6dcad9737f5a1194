#include "platform/system_info.hpp"

#include <pwd.h>
#include <unistd.h>

#include <limits>
#include <vector>

#include "foundation.hpp"
#include "injected_answers.hpp"
#include "platform/paths.hpp"

namespace platform {

namespace {

std::optional<std::int64_t>& physicalMemoryOverride() {
  static std::optional<std::int64_t> bytes;
  return bytes;
}

std::optional<bool>& sandboxOverride() {
  static std::optional<bool> inside;
  return inside;
}

}  // namespace

std::optional<std::string> passwordDatabaseHome() {
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  if (suggested == -1) return std::nullopt;
  std::vector<char> buffer(static_cast<std::size_t>(suggested));
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

// A sandboxed application's home folder is its container,
// ~/Library/Containers/<identifier>/Data, and the system names the container
// in its environment.
bool insideSandboxContainer() {
  if (const auto inside = sandboxOverride()) return *inside;
  if (cocoa::environmentValue("APP_SANDBOX_CONTAINER_ID")) return true;
  const cocoa::Pool pool;
  return cocoa::toStdString(NSHomeDirectory()).find("/Library/Containers/") != std::string::npos;
}

std::int64_t physicalMemory() {
  if (const auto bytes = physicalMemoryOverride()) return *bytes;
  const cocoa::Pool pool;
  const unsigned long long bytes = [[NSProcessInfo processInfo] physicalMemory];
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(bytes > kMax ? kMax : bytes);
}

namespace detail {

void injectPhysicalMemory(std::optional<std::int64_t> bytes) { physicalMemoryOverride() = bytes; }

void injectInsideSandboxContainer(std::optional<bool> inside) { sandboxOverride() = inside; }

}  // namespace detail

bool standardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace platform
