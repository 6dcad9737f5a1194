/*
 * Describes a file in two ways: a digest hashes its content with XXH3 up to a limit, while a stamp
 * takes size and modification time from stat without reading any content. Failure gives nullopt,
 * never a partial result.
 */
#include "platform/file_fingerprint.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>

#include "small_file.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace platform {

namespace {

// Large reads: a start-up archive is tens of megabytes, read at every launch.
constexpr std::size_t kChunkSize = std::size_t{1} << 20;

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

}  // namespace

std::optional<FileDigest> regularFileDigest(const std::string& path, std::uint64_t limit) {
  const detail::RegularFile opened = detail::openRegularFile(path);
  if (opened.file.get() < 0) return std::nullopt;
  XXH3_state_t state;
  XXH3_INITSTATE(&state);
  XXH3_64bits_reset(&state);
  const auto buffer = std::make_unique_for_overwrite<char[]>(kChunkSize);
  // One byte past the limit is wanted, so that a longer file shows: with limit 10, a file of 50
  // bytes ends with size 11. The largest limit stays, as adding one would wrap to 0 and read
  // nothing.
  const std::uint64_t wanted = limit == std::numeric_limits<std::uint64_t>::max() ? limit : limit + 1;
  FileDigest result;
  while (result.size < wanted) {
    const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, wanted - result.size));
    const ssize_t got = ::read(opened.file.get(), buffer.get(), chunk);
    // Interrupted before any byte came: nothing was counted, so the same chunk is asked for again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    XXH3_64bits_update(&state, buffer.get(), static_cast<std::size_t>(got));
    result.size += static_cast<std::uint64_t>(got);
  }
  result.digest = XXH3_64bits_digest(&state);
  return result;
}

std::optional<FileStamp> regularFileStamp(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
  return FileStamp{.size = static_cast<std::uint64_t>(info.st_size),
                   .modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNanosecondsPerSecond +
                               static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

}  // namespace platform
