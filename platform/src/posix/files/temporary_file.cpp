#include "platform/temporary_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "file_descriptor.hpp"
#include "files/file_write.hpp"
#include "small_file.hpp"

namespace platform {
namespace {

std::string describe(const std::string& what, const std::string& path, int error) {
  return what + " \"" + path + "\": " + std::strerror(error);
}

std::vector<char> writable(const std::string& text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  return buffer;
}

}  // namespace

std::optional<TemporaryFile> TemporaryFile::create(const std::string& pathTemplate, int suffixLength, int& error) {
  std::vector<char> buffer = writable(pathTemplate);
  const int fd = ::mkostemps(buffer.data(), suffixLength, O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return std::nullopt;
  }
  error = 0;
  return TemporaryFile(std::string(buffer.data()), fd);
}

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) ::close(fd_);
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

int TemporaryFile::setMode(unsigned mode) { return ::fchmod(fd_, static_cast<mode_t>(mode)) == 0 ? 0 : errno; }

int TemporaryFile::write(std::string_view bytes) { return detail::writeAll(fd_, bytes); }

int TemporaryFile::close() {
  const int fd = std::exchange(fd_, -1);
  int error = ::fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

void TemporaryFile::remove() {
  ::unlink(path_.c_str());
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

std::optional<std::string> TemporaryFile::copyFrom(const std::string& sourcePath) {
  // Only a regular file is copied: a FIFO in its place must not stall the
  // launch.
  const detail::RegularFile opened = detail::openRegularFile(sourcePath);
  if (opened.file.get() < 0) {
    return (opened.opened ? "Cannot copy \"" : "Cannot open \"") + sourcePath + "\": " + opened.error;
  }
  const detail::FileDescriptor& source = opened.file;
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(source.get(), chunk, sizeof chunk);
    if (got == 0) return std::nullopt;
    if (got < 0) {
      if (errno == EINTR) continue;
      return describe("Cannot read", sourcePath, errno);
    }
    if (const int error = detail::writeAll(fd_, std::string_view(chunk, static_cast<std::size_t>(got))); error != 0) {
      return describe("Cannot write", path_, error);
    }
  }
}

std::optional<std::string> createTemporaryFolder(const std::string& pathTemplate, int& error) {
  std::vector<char> buffer = writable(pathTemplate);
  if (::mkdtemp(buffer.data()) == nullptr) {
    error = errno;
    return std::nullopt;
  }
  error = 0;
  return std::string(buffer.data());
}

}  // namespace platform
