#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The lowest memory.max on the way from the cgroup v2 that cgroupList (the
// format of /proc/self/cgroup) names up to the root of the hierarchy mounted
// at hierarchyRoot; "max" means no limit at that level.
std::optional<std::int64_t> cgroupMemoryLimit(const std::string& cgroupList, const std::string& hierarchyRoot);

// The same for this process, in the unified hierarchy where the system
// mounts it; nothing without one or a limit.
std::optional<std::int64_t> processMemoryLimit();

}  // namespace platform
