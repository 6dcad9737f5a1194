/*
 * Creates a uniquely named file from a template and fills it with the bytes of another file. The
 * object keeps the path and the open descriptor together, and copyFrom writes through the
 * descriptor that create obtained. Since remove closes that descriptor, copying has to come first.
 */
#include "platform/temporary_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/detail/file_descriptor.hpp"
#include "small_file.hpp"

namespace platform {
namespace {

std::string describe(const std::string& what, const std::string& path, int error) {
  return what + " \"" + path + "\": " + std::strerror(error);
}

// write may take fewer bytes than asked, so the loop advances past what was taken; on false, errno
// still holds the reason for the caller's message.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

std::optional<TemporaryFile> TemporaryFile::create(const std::string& pathTemplate, int suffixLength) {
  // mkostemps fills in the name in place, so it needs a writable, terminated copy, from which the
  // final path is then read.
  std::vector<char> buffer(pathTemplate.begin(), pathTemplate.end());
  buffer.push_back('\0');
  const int fd = ::mkostemps(buffer.data(), suffixLength, O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return TemporaryFile(std::string(buffer.data()), detail::FileDescriptor(fd));
}

void TemporaryFile::remove() {
  ::unlink(path_.c_str());
  file_.reset();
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
    // A failure here leaves the chunks already written in the file.
    if (!writeAll(file_.get(), chunk, static_cast<std::size_t>(got))) return describe("Cannot write", path_, errno);
  }
}

}  // namespace platform
