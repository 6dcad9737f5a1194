#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// What the system says of a file: enough to tell files apart, refuse the
// wrong kind and see who may read it.
struct FileStatus {
  enum class Kind { regular, folder, link, fifo, socket, device, other };
  Kind kind = Kind::other;
  std::uint64_t device = 0;  // with inode, the file whatever its names
  std::uint64_t inode = 0;
  unsigned owner = 0;      // the user ID
  unsigned mode = 0;       // the permission bits, 07777 at most
  std::uint64_t size = 0;  // in bytes
};

// The status of what path names, its links followed or, with followLinks
// false, of a link itself; nothing when the system cannot say.
std::optional<FileStatus> fileStatus(const std::string& path, bool followLinks = true);

// Whether this process may run the file, as its real user.
bool mayExecute(const std::string& path);

// The user whose rights this process has now.
unsigned effectiveUserId();

}  // namespace platform
