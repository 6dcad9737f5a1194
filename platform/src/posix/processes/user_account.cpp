/*
 * Asks the system for the real user's home folder in the password database, and whether standard
 * output is a terminal.
 */
#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "platform/system_info.hpp"

namespace platform {

std::optional<std::string> passwordDatabaseHome() {
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  if (suggested == -1) return std::nullopt;
  std::vector<char> buffer(static_cast<std::size_t>(suggested));
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return std::nullopt;
  }
  // pw_dir points into buffer, so it is copied before buffer goes.
  return std::string(found->pw_dir);
}

bool standardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace platform
