#include "files/file_copy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_descriptor.hpp"
#include "platform/file_copy.hpp"

namespace platform {

namespace {

// What a copy keeps of its source's mode.
constexpr mode_t kCopiedBits = 0755;

}  // namespace

int copyRegularFile(const std::string& from, const std::string& to) {
  // Without blocking: a FIFO put in the file's place must not stop us
  // waiting for a writer before fstat shows it is no regular file.
  const detail::FileDescriptor in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (in.get() < 0 || ::fstat(in.get(), &status) != 0) return errno;
  if (!S_ISREG(status.st_mode)) return EINVAL;
  // Created with the source's mode, less what a copy never keeps; the umask
  // takes its part, as it does for cp.
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & kCopiedBits);
  if (out < 0) return errno;
  int result = detail::copyBytes(in.get(), out);
  // A file system that allocates late reports a full disk only here.
  if (::close(out) != 0 && result == 0) result = errno;
  return result;
}

}  // namespace platform
