// On Linux the system's own log is syslog(3).

#include "platform/system_log.hpp"

#include <syslog.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace platform {
namespace {

std::string timestamp() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  std::array<char, 32> date{};
  const std::size_t length = std::strftime(date.data(), date.size(), "%Y-%m-%d %H:%M:%S", &local);
  std::array<char, 24> millis{};
  std::snprintf(millis.data(), millis.size(), ".%03ld", now.tv_nsec / 1000000);
  return std::string(date.data(), length) + millis.data();
}

void openSystemLogOnce() {
  static std::once_flag opened;
  // The identity must outlive the log: the program name is static storage.
  std::call_once(opened, [] { ::openlog(program_invocation_short_name, LOG_PID, LOG_USER); });
}

}  // namespace

void systemLog(const std::string& message) {
  const std::string line = timestamp() + " " + program_invocation_short_name + "[" + std::to_string(::getpid()) + ":" +
                           std::to_string(::gettid()) + "] " + message + "\n";
  // One write per line, so that lines of several threads do not interleave.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);

  openSystemLogOnce();
  ::syslog(LOG_NOTICE, "%s", message.c_str());
}

}  // namespace platform
