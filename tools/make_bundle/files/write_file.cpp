#include "files/write_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "model/tool_error.hpp"
#include "platform/file_copy.hpp"

namespace make_bundle {

namespace {

constexpr mode_t kWrittenFileMode = 0644;

[[noreturn]] void cannotWrite(const std::filesystem::path& file, int error) {
  throw InputError("cannot write " + file.string() + ": " + std::strerror(error));
}

}  // namespace

void writeAndClose(int fd, const std::filesystem::path& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      const int error = errno;
      ::close(fd);
      cannotWrite(file, error);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  // A file system that allocates late reports a full disk only here.
  if (::close(fd) != 0) cannotWrite(file, errno);
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open takes its mode through varargs
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kWrittenFileMode);
  if (fd < 0) cannotWrite(file, errno);
  writeAndClose(fd, file, bytes);
}

void copyFile(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error) {
  error.clear();
  if (const int result = platform::copyRegularFile(from, to); result != 0)
    error.assign(result, std::generic_category());
}

}  // namespace make_bundle
