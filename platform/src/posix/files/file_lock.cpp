/*
 * Holds an exclusive flock on a file made for it, without waiting, and removes that file when the
 * lock ends.
 */
#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

namespace {

// Whether the descriptor's file is the one the path names now.
bool stillNamed(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

FileLock::FileLock(std::string path) {
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
      failure_ = Failure::open;
      error_ = errno;
      return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      error_ = errno;
      failure_ = error_ == EWOULDBLOCK ? Failure::held : Failure::lock;
      ::close(fd);
      return;
    }
    // A holder that ends between our open and flock unlinks the file, leaving us a lock on a
    // nameless one while others lock its successor; then start again.
    if (stillNamed(fd, path)) {
      path_ = std::move(path);
      fd_ = fd;
      return;
    }
    ::close(fd);
  }
}

FileLock::FileLock(FileLock&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      fd_(std::exchange(other.fd_, -1)),
      failure_(other.failure_),
      error_(other.error_) {}

FileLock::~FileLock() {
  // Unlinked while still locked: closing first could remove a file another process has just
  // locked. The path is set only on success, so a failed attempt leaves the holder's file.
  if (!path_.empty()) ::unlink(path_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
