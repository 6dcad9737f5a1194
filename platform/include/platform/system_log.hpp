#pragma once

#include <string>

namespace platform {

// The system log: a line on standard error, "date time name[pid:tid]
// message", and the same message in the system's own log.
void systemLog(const std::string& message);

}  // namespace platform
