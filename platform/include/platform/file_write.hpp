#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes the bytes to the file, links followed: made with mode, less the
// umask, where missing, else emptied first and its mode kept. Returns 0, or
// the system's error number, such as ENOSPC for a full disk, which a file
// system that allocates late reports only when the file is closed.
int writeFile(const std::string& path, std::string_view bytes, unsigned mode);

}  // namespace platform
