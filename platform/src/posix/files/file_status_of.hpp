#pragma once

#include <sys/stat.h>

#include "platform/file_status.hpp"

namespace platform::detail {

// What the system's status of a file says, as the interface has it.
FileStatus fileStatusOf(const struct stat& status);

}  // namespace platform::detail
