#pragma once

#include <string>

namespace platform {

// An exclusive lock on a file of its own, held for as long as the object
// lives. The kernel drops the lock of a process that ends, killed outright
// or not, so it never goes stale. The file is made where missing (its
// owner's alone, never through a symbolic link) and removed, still locked,
// when the lock goes; a lock on a file removed meanwhile by another holder
// is taken again on the file named so now.
class FileLock {
 public:
  // Why there is no lock.
  enum class Failure {
    none,
    open,  // the file cannot be made or opened
    held,  // another holds its lock
    lock,  // the system refused the lock
  };

  // Takes the lock without waiting.
  explicit FileLock(std::string path);
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock& operator=(FileLock&&) = delete;

  [[nodiscard]] Failure failure() const { return failure_; }
  [[nodiscard]] int error() const { return error_; }  // the system's error number, with open or lock

 private:
  std::string path_;  // empty when not held
  int fd_ = -1;
  Failure failure_ = Failure::none;
  int error_ = 0;
};

}  // namespace platform
