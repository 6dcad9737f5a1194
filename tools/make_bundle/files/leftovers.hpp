#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace make_bundle {

// The mkdtemp/mkostemp pattern of a hidden entry a run makes beside
// destination (staging folders and files, package work folders): the
// destination's name, then a tag no user's own file carries, then the random
// part. Only entries named so are ever removed as leftovers.
std::string stagingPattern(const std::filesystem::path& destination);

// Removes what runs on destination that were killed outright left beside it:
// hidden staging folders and files, and hidden old bundles they had swapped
// out, all named by stagingPattern and owned by the user running the tool.
// Call only under the destination's OutputLock, which keeps a running run's
// own hidden entries out of reach, and only once the run is sure to go on.
// Returns what it removed.
std::vector<std::filesystem::path> removeLeftovers(const std::filesystem::path& destination);

}  // namespace make_bundle
