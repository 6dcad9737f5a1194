#pragma once

#include <optional>

#include "platform/system_version.hpp"

namespace platform::detail {

// The running system's version as the thresholds name it; nothing where the
// layer stands in for the current system. Each back end answers it.
std::optional<OperatingSystemVersion> runningOperatingSystemVersion();

}  // namespace platform::detail
