// On Linux the sandboxes are Flatpak's (/.flatpak-info exists) and Snap's
// ($SNAP set), and a process's memory limit is its cgroup's (linux/cgroup.cpp).

#include "platform/system_info.hpp"

#include <unistd.h>

#include <cstdlib>

#include "cgroup.hpp"
#include "injected_answers.hpp"
#include "platform/paths.hpp"

namespace platform {

namespace {

std::int64_t machineMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::int64_t>(pages) * pageSize;
}

}  // namespace

bool insideSandboxContainer() {
  if (const auto inside = detail::injectedInsideSandboxContainer()) return *inside;
  if (fileKind("/.flatpak-info") != FileKind::missing) return true;
  const char* snap = std::getenv("SNAP");
  return snap != nullptr && *snap != '\0';
}

// The limit the system sets is the cgroup v2 memory limit.
std::int64_t physicalMemory() {
  if (const auto bytes = detail::injectedPhysicalMemory()) return *bytes;
  const std::int64_t machine = machineMemory();
  const auto limit = processMemoryLimit();
  return limit && *limit > 0 && (machine == 0 || *limit < machine) ? *limit : machine;
}

}  // namespace platform
