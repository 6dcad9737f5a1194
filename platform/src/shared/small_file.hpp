#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "file_descriptor.hpp"

namespace platform::detail {

// A regular file opened for reading without blocking, so that a FIFO in its
// place cannot stall the caller, with its size; or, with file not open, why
// not: the system's description ("Is a directory" for a folder) or "not a
// regular file".
struct RegularFile {
  FileDescriptor file;
  std::uint64_t size = 0;
  std::string error;
  bool opened = false;  // false: the path itself could not be opened
};
RegularFile openRegularFile(const std::string& path);

// The bytes of a regular file of at most limit bytes, or why they cannot be
// had: missing, not a regular file, unreadable or larger.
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
