#include "running_system.hpp"

namespace platform::detail {

// Linux has no such versions: the layer stands in for the current system.
std::optional<OperatingSystemVersion> runningOperatingSystemVersion() { return std::nullopt; }

}  // namespace platform::detail
