#include "small_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform::detail {

namespace {

FileContents failure(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

RegularFile openRegularFile(const std::string& path) {
  RegularFile opened;
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) {
    opened.error = std::strerror(errno);
    return opened;
  }
  opened.opened = true;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    opened.error = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    opened.error = std::strerror(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    opened.error = "not a regular file";
  } else {
    opened.file = std::move(file);
    opened.size = static_cast<std::uint64_t>(info.st_size);
  }
  return opened;
}

FileContents readRegularFile(const std::string& path, std::size_t limit) {
  const RegularFile opened = openRegularFile(path);
  if (opened.file.get() < 0) return failure(opened.error);
  const FileDescriptor& file = opened.file;
  if (opened.size > limit) return failure(std::strerror(EFBIG));
  std::string bytes;
  std::array<char, 16384> buffer;  // filled by read before use
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failure(std::strerror(errno));
    if (got == 0) return {std::move(bytes), {}};
    if (bytes.size() + static_cast<std::size_t>(got) > limit) return failure(std::strerror(EFBIG));
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace platform::detail
