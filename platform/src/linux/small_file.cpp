/*
 * Reads a regular file into memory in chunks and turns each failed call or check into a message in
 * the returned FileContents.
 */
#include "small_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/detail/file_descriptor.hpp"

namespace platform::detail {

namespace {

FileContents failure(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

FileContents readRegularFile(const std::string& path, std::size_t limit) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) return failure(std::strerror(errno));
  // Type and size are taken from the open descriptor, so they describe the file being read even if
  // the path is replaced meanwhile.
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return failure(std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return failure(std::strerror(EISDIR));
  if (!S_ISREG(info.st_mode)) return failure("not a regular file");
  if (static_cast<std::uint64_t>(info.st_size) > limit) return failure(std::strerror(EFBIG));
  std::string bytes;
  std::array<char, 16384> buffer;  // filled by read before use
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failure(std::strerror(errno));
    if (got == 0) return {std::move(bytes), {}};
    // The earlier size check only refuses early: a file can grow after fstat, and files under
    // /proc report size 0. Counting the bytes received keeps the limit in those cases too.
    if (bytes.size() + static_cast<std::size_t>(got) > limit) return failure(std::strerror(EFBIG));
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace platform::detail
