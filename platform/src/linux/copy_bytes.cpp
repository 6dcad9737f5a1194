#include <sys/sendfile.h>

#include <cerrno>
#include <cstddef>

#include "files/file_copy.hpp"

namespace platform::detail {

namespace {

// What one sendfile call moves at most.
constexpr std::size_t kCopyChunk = std::size_t{1} << 30U;

}  // namespace

int copyBytes(int in, int out) {
  for (;;) {
    const ssize_t copied = ::sendfile(out, in, nullptr, kCopyChunk);
    if (copied == 0) return 0;
    if (copied < 0 && errno != EINTR) return errno;
  }
}

}  // namespace platform::detail
