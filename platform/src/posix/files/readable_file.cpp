#include "platform/readable_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "files/file_status_of.hpp"

namespace platform {

ReadableFile::ReadableFile(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat status {};
  if (fd_ < 0 || ::fstat(fd_, &status) != 0) {
    error_ = errno;
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    return;
  }
  status_ = detail::fileStatusOf(status);
}

ReadableFile::~ReadableFile() {
  if (fd_ >= 0) ::close(fd_);
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), status_(other.status_) {}

int ReadableFile::read(std::uint64_t offset, char* bytes, std::size_t length, std::size_t& count) const {
  count = 0;
  while (count < length) {
    const ssize_t got = ::pread(fd_, bytes + count, length - count, static_cast<off_t>(offset + count));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    count += static_cast<std::size_t>(got);
  }
  return 0;
}

}  // namespace platform
