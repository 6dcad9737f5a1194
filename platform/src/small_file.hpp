#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform::detail {

// The bytes of a regular file of at most limit bytes; nothing when it is
// missing, not a regular file, unreadable or larger. Settings files are
// optional, so every failure is an absence rather than an error.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit);

}  // namespace platform::detail
