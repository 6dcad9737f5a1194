#include "platform/file_moves.hpp"

#include <stdio.h>

#include <cerrno>

namespace platform {

int renameWithoutReplacing(const std::string& from, const std::string& to) {
  return ::renamex_np(from.c_str(), to.c_str(), RENAME_EXCL) == 0 ? 0 : errno;
}

int exchangePaths(const std::string& first, const std::string& second) {
  return ::renamex_np(first.c_str(), second.c_str(), RENAME_SWAP) == 0 ? 0 : errno;
}

}  // namespace platform
