#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform::detail {

// The bytes of a regular file of at most limit bytes, or why they cannot be
// had: missing, not a regular file, unreadable or larger. The file is opened
// without blocking, so a FIFO in its place cannot stall the caller.
struct FileContents {
  std::optional<std::string> bytes;
  std::string error;  // the system's description when bytes is empty
};
FileContents readRegularFile(const std::string& path, std::size_t limit);

// The same for settings files, which are optional: every failure is an
// absence rather than an error.
inline std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit) {
  return readRegularFile(path, limit).bytes;
}

}  // namespace platform::detail
