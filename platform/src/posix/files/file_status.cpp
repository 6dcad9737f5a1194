#include "platform/file_status.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "files/file_status_of.hpp"

namespace platform {

namespace {

FileStatus::Kind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileStatus::Kind::regular;
  if (S_ISDIR(mode)) return FileStatus::Kind::folder;
  if (S_ISLNK(mode)) return FileStatus::Kind::link;
  if (S_ISFIFO(mode)) return FileStatus::Kind::fifo;
  if (S_ISSOCK(mode)) return FileStatus::Kind::socket;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileStatus::Kind::device;
  return FileStatus::Kind::other;
}

}  // namespace

FileStatus detail::fileStatusOf(const struct stat& status) {
  return FileStatus{.kind = kindOf(status.st_mode),
                    .device = static_cast<std::uint64_t>(status.st_dev),
                    .inode = static_cast<std::uint64_t>(status.st_ino),
                    .owner = static_cast<unsigned>(status.st_uid),
                    .mode = static_cast<unsigned>(status.st_mode & 07777U),
                    .size = static_cast<std::uint64_t>(status.st_size)};
}

std::optional<FileStatus> fileStatus(const std::string& path, bool followLinks) {
  struct stat status {};
  if ((followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0) return std::nullopt;
  return detail::fileStatusOf(status);
}

bool mayExecute(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

unsigned effectiveUserId() { return static_cast<unsigned>(::geteuid()); }

}  // namespace platform
