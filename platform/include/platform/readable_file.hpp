#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_status.hpp"

namespace platform {

// A file opened for reading and held open, so that every read is of this
// very file whatever its path names meanwhile. It is opened with its links
// followed and without waiting: a FIFO opens at once, with no writer, and
// says what it is in status().
class ReadableFile {
 public:
  explicit ReadableFile(const std::string& path);
  ~ReadableFile();
  ReadableFile(ReadableFile&& other) noexcept;
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;
  ReadableFile& operator=(ReadableFile&&) = delete;

  [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
  // Why the file is not open: the system's error number.
  [[nodiscard]] int error() const { return error_; }
  // What the open file was when it was opened.
  [[nodiscard]] const FileStatus& status() const { return status_; }

  // Reads length bytes from offset into bytes, fewer where the file ends
  // first, and says how many in count. Returns 0, or the system's error
  // number.
  int read(std::uint64_t offset, char* bytes, std::size_t length, std::size_t& count) const;

 private:
  int fd_ = -1;
  int error_ = 0;
  FileStatus status_;
};

}  // namespace platform
