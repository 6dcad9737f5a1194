#pragma once

#include <string>

namespace platform {

// The system log: standard error as "date time name[pid:tid] message", and
// syslog(3).
void systemLog(const std::string& message);

}  // namespace platform
