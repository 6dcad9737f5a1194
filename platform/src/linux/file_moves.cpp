/*
 * Wraps two atomic renameat2 modes, returning 0 or the errno value.
 */
#include "platform/file_moves.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>

namespace platform {

// An existing target gives EEXIST and stays untouched.
int renameWithoutReplacing(const std::string& from, const std::string& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// Both paths must exist.
int exchangePaths(const std::string& first, const std::string& second) {
  return ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

}  // namespace platform
