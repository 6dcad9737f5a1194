#include "files/output_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "model/tool_error.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

using platform::detail::FileDescriptor;

// Whether the descriptor's file is the one the path names now.
bool stillNamed(const FileDescriptor& file, const fs::path& path) {
  struct stat held {};
  struct stat named {};
  return ::fstat(file.get(), &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

OutputLock::OutputLock(const fs::path& destination) {
  const auto parent = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
  path_ = parent / ("." + destination.filename().string() + ".lock");
  // A run that ends removes the file it locked: a lock taken on a file no
  // longer named so keeps nobody out, and is taken again on the file there
  // now.
  for (;;) {
    FileDescriptor file(::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (file.get() < 0) throw InputError("cannot write in " + parent.string() + ": " + std::strerror(errno));
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) throw InputError(destination.string() + " is being made by another run of make-bundle");
      throw InputError("cannot lock " + path_.string() + ": " + std::strerror(errno));
    }
    if (stillNamed(file, path_)) {
      file_ = std::move(file);
      return;
    }
  }
}

OutputLock::OutputLock(OutputLock&& other) noexcept
    : path_(std::exchange(other.path_, {})), file_(std::move(other.file_)) {}

// Removed while still locked, so that no run locks the file in between.
OutputLock::~OutputLock() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

}  // namespace make_bundle
