#pragma once

#include <string_view>

namespace platform::detail {

// Writes all the bytes to fd, going on where the system wrote fewer or was
// interrupted. Returns 0, or the system's error number.
int writeAll(int fd, std::string_view bytes);

}  // namespace platform::detail
