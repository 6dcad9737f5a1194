#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace platform {

// A file's bytes in short: their count and their 64-bit XXH3 digest.
struct FileDigest {
  std::uint64_t size = 0;
  std::uint64_t digest = 0;
  bool operator==(const FileDigest&) const = default;
};

// Reads the file, links followed, to its end or to one byte past limit: a
// file longer than limit gives a size of limit + 1, whatever its length, and
// costs no more to read. Nothing unless it is a regular file read that far;
// a FIFO or device in its place is neither waited on nor read.
std::optional<FileDigest> regularFileDigest(const std::string& path,
                                            std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

// What tells a rewritten file from the one it replaced without reading it:
// its size and its modification time in nanoseconds.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  bool operator==(const FileStamp&) const = default;
};

// Links followed; nothing unless it is a regular file.
std::optional<FileStamp> regularFileStamp(const std::string& path);

}  // namespace platform
