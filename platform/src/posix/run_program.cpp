/*
 * Runs one program to its end, with /dev/null as its input and both output streams in one file.
 * runProgram opens the descriptors, has detail::startChild start the child, then polls waitpid
 * every 20 ms, asking settings.done in between. Once the time is up or done says yes, it sends
 * SIGTERM, polls on through the grace, and then sends SIGKILL.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include "child_start.hpp"
#include "file_descriptor.hpp"
#include "platform/environment.hpp"
#include "platform/exception.hpp"
#include "platform/process.hpp"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using detail::FileDescriptor;

constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr int kSignalStatusBase = 128;

std::vector<std::string> childEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> entries;
  for (const auto& [name, value] : environmentVariables()) {
    if (!changes.contains(name)) entries.push_back(name + "=" + value);
  }
  // A change without a value removes the variable: it was left out above and is not added back.
  for (const auto& [name, value] : changes) {
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

// Above 2, so that the child's dup2 onto its standard streams overwrites
// none of them.
FileDescriptor openForChild(const char* path, int flags, mode_t mode = 0) {
  FileDescriptor opened(::open(path, flags | O_CLOEXEC, mode));
  if (opened.get() < 0 || opened.get() > STDERR_FILENO) return opened;
  FileDescriptor moved(::fcntl(opened.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
  return moved;
}

int statusOf(int waitStatus) {
  // Death by SIGTERM (15) gives 128 + 15 = 143.
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : kSignalStatusBase + WTERMSIG(waitStatus);
}

[[noreturn]] void cannotStart(int error) { throw Exception(kProcessStartFailure, std::strerror(error)); }

}  // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const RunSettings& settings) {
  const auto started = Clock::now();
  const FileDescriptor input = openForChild("/dev/null", O_RDONLY);
  if (input.get() < 0) cannotStart(errno);
  const FileDescriptor output = openForChild(settings.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
  if (output.get() < 0) cannotStart(errno);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const auto environment = childEnvironment(settings.environment);
  pid_t pid = 0;
  const int error = detail::startChild(pid, program, argv,
                                       {.input = input.get(),
                                        .output = output.get(),
                                        .error = output.get(),
                                        .environment = &environment,
                                        .ownProcessGroup = settings.ownProcessGroup,
                                        .endsWithParent = settings.endsWithCaller});
  if (error != 0) cannotStart(error);

  // A negative ID makes kill reach the whole process group.
  const pid_t signalled = settings.ownProcessGroup ? -pid : pid;
  RunResult result;
  auto deadline = settings.time ? std::optional(started + *settings.time) : std::nullopt;
  // Each round polls until its deadline and then sends its signal: the first has settings.time, or
  // no limit, the second the grace.
  for (const int signal : {SIGTERM, SIGKILL}) {
    for (;;) {
      int waitStatus = 0;
      const pid_t ended = ::waitpid(pid, &waitStatus, WNOHANG);
      if (ended == pid) {
        result.exitStatus = statusOf(waitStatus);
        // Still exited means that no signal was sent; otherwise the time was taken at SIGTERM.
        if (result.end == RunEnd::exited) result.ran = Clock::now() - started;
        return result;
      }
      if (ended < 0 && errno != EINTR) {
        throw Exception(kProcessSystemFailure, std::string("waitpid failed: ") + std::strerror(errno));
      }
      if (deadline && Clock::now() >= *deadline) break;
      if (signal == SIGTERM && settings.done && settings.done(pid)) {
        result.end = RunEnd::done;
        break;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
    ::kill(signalled, signal);
    if (signal == SIGTERM) {
      // done has set its own end; still exited here means the deadline broke the loop.
      if (result.end == RunEnd::exited) result.end = RunEnd::outOfTime;
      result.ran = Clock::now() - started;
    }
    deadline = Clock::now() + settings.grace;
  }
  int waitStatus = 0;
  // No limit is needed, since SIGKILL cannot be caught or ignored.
  while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  result.exitStatus = statusOf(waitStatus);
  return result;
}

}  // namespace platform
