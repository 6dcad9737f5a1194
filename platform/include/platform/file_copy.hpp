#pragma once

#include <string>

namespace platform {

// Copies a regular file to a new file (never over one that exists) with its
// mode as cp gives it: less the umask, and never setuid, setgid, sticky or
// writable by group or others, which the copy's new owner would otherwise
// lend it. A FIFO, device or socket is refused (EINVAL) without waiting for
// a writer. Returns 0, or the system's own error number, such as ENOSPC for
// a copy cut short by a full disk.
int copyRegularFile(const std::string& from, const std::string& to);

}  // namespace platform
