#pragma once

#include <filesystem>
#include <vector>

namespace make_bundle {

// Removes what runs on destination that were killed outright left beside it:
// hidden staging folders and files, and hidden old bundles they had swapped
// out. Call only under the destination's OutputLock, which keeps a running
// run's own hidden entries out of reach. Returns what it removed.
std::vector<std::filesystem::path> removeLeftovers(const std::filesystem::path& destination);

}  // namespace make_bundle
