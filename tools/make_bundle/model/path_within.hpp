#pragma once

#include <algorithm>
#include <filesystem>

namespace make_bundle {

// Whether path is folder or lies below it, by their components alone:
// nothing is resolved, so both must be written alike (both absolute and
// normal, or both relative to the same folder).
inline bool isWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const auto [stop, unused] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return stop == folder.end();
}

}  // namespace make_bundle
