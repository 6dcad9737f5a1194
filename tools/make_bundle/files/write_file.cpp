#include "files/write_file.hpp"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "model/tool_error.hpp"
#include "platform/detail/file_descriptor.hpp"

namespace make_bundle {

namespace {

constexpr mode_t kWrittenFileMode = 0644;
// What a copy keeps of its source's mode: no setuid, setgid or sticky bit,
// which the copy's new owner would otherwise lend its program, and no write
// for group or others.
constexpr mode_t kCopiedBits = 0755;
// What one sendfile call moves at most.
constexpr std::size_t kCopyChunk = std::size_t{1} << 30U;

using platform::detail::FileDescriptor;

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
  // Without blocking: a FIFO put in the file's place must not stop the tool
  // waiting for a writer before fstat shows it is no regular file.
  const FileDescriptor in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  int result = in.get() < 0 || ::fstat(in.get(), &status) != 0 ? errno : 0;
  if (result == 0 && !S_ISREG(status.st_mode)) result = EINVAL;
  int out = -1;
  if (result == 0) {
    // Created with the source's mode, less what a copy never keeps; the umask
    // takes its part, as it does for cp.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open takes its mode through varargs
    out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & kCopiedBits);
    if (out < 0) result = errno;
  }
  while (result == 0) {
    const ssize_t copied = ::sendfile(out, in.get(), nullptr, kCopyChunk);
    if (copied == 0) break;
    if (copied < 0 && errno != EINTR) result = errno;
  }
  // A file system that allocates late reports a full disk only here.
  if (out >= 0 && ::close(out) != 0 && result == 0) result = errno;
  if (result != 0) error.assign(result, std::generic_category());
}

}  // namespace make_bundle
