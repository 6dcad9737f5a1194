#include "platform/process.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <utility>

#include "child_start.hpp"
#include "child_watch.hpp"
#include "file_descriptor.hpp"
#include "platform/exception.hpp"
#include "spawn.hpp"
#include "utf_conversion.hpp"

namespace platform {
namespace {

constexpr const char* kLimitError = "ProcessLimitExceeded";

[[noreturn]] void failSystemCall(const char* what, int error) {
  throw Exception(kProcessSystemFailure, std::string(what) + " failed: " + std::strerror(error));
}

using detail::FileDescriptor;

// Keeps pipe ends clear of 0, 1 and 2: when the caller runs with one of those
// closed, a pipe end there would be overwritten by an earlier dup2 in the child.
FileDescriptor aboveStandardStreams(FileDescriptor fd) {
  if (fd.get() > STDERR_FILENO) {
    return fd;
  }
  const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) {
    failSystemCall("fcntl", errno);
  }
  return FileDescriptor(moved);
}

struct Pipe {
  FileDescriptor readEnd;
  FileDescriptor writeEnd;
};

Pipe makePipe() {
  std::array<int, 2> fds{};
  if (const int error = detail::openPipe(fds); error != 0) {
    failSystemCall("pipe", error);
  }
  FileDescriptor readEnd(fds[0]);
  FileDescriptor writeEnd(fds[1]);
  return Pipe{aboveStandardStreams(std::move(readEnd)), aboveStandardStreams(std::move(writeEnd))};
}

// Reaps the child on every way out, so that no zombie is left behind; a child
// we stop waiting for is killed first.
class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // A wait that fails here has no one to tell: an exception out of a
  // destructor would end the process.
  ~ChildProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      static_cast<void>(detail::waitForChild(pid_, status));
    }
  }

  int reap() {
    int status = 0;
    const int error = detail::waitForChild(pid_, status);
    pid_ = -1;
    if (error != 0) {
      failSystemCall("waitpid", error);
    }
    if (WIFSIGNALED(status)) {
      return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
  }

 private:
  pid_t pid_;
};

using Clock = std::chrono::steady_clock;

std::string describeDuration(std::chrono::milliseconds duration) {
  if (duration.count() % 1000 == 0) {
    return std::to_string(duration.count() / 1000) + " s";
  }
  return std::to_string(duration.count()) + " ms";
}

std::chrono::milliseconds timeUntil(Clock::time_point until) {
  return std::max(std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()), std::chrono::milliseconds(0));
}

// Reads both streams as data arrives on either, so that a child blocked on a
// full pipe is never waited for while we wait on the other one, and returns
// the child's exit status. Output held open by a process the child left
// behind is not waited for beyond limits.afterExit.
int collect(ChildProcess& child, pid_t pid, const std::string& program, FileDescriptor output, FileDescriptor error,
            const ProcessLimits& limits, std::array<std::string, 2>& texts) {
  static constexpr std::array<const char*, 2> kStreamNames{"standard output", "standard error"};
  const Clock::time_point deadline = Clock::now() + limits.total;
  Clock::time_point until = deadline;
  const std::array<int, 2> streams{output.get(), error.get()};
  detail::ChildWatch watch(pid, streams);
  std::array<bool, 2> open{true, true};
  std::array<char, 65536> buffer{};
  std::optional<int> exitStatus;
  while (!exitStatus || open[0] || open[1]) {
    if (Clock::now() >= until) {
      if (exitStatus) {
        break;
      }
      throw Exception(kLimitError, program + " did not finish within " + describeDuration(limits.total));
    }
    const detail::ChildWatch::Ready ready = watch.wait(timeUntil(until));
    if (ready.exited) {
      exitStatus = child.reap();
      until = std::min(deadline, Clock::now() + limits.afterExit);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (!open[i] || !ready.streams[i]) {
        continue;
      }
      const ssize_t count = ::read(streams[i], buffer.data(), buffer.size());
      if (count > 0) {
        texts[i].append(buffer.data(), static_cast<std::size_t>(count));
        if (texts[i].size() > limits.streamBytes) {
          throw Exception(kLimitError, program + " wrote more than " + std::to_string(limits.streamBytes) +
                                           " bytes to its " + kStreamNames[i]);
        }
      } else if (count == 0 || errno != EINTR) {
        open[i] = false;
        watch.forgetStream(i);
      }
    }
  }
  return *exitStatus;
}

std::string decoded(std::string bytes, OutputDecoding decoding) {
  if (detail::isWellFormedUtf8(bytes)) return bytes;
  if (decoding == OutputDecoding::strict) return {};
  return *detail::utf16ToUtf8(*detail::utf8ToUtf16(bytes, detail::OnFault::replace), detail::OnFault::replace);
}

}  // namespace

ProcessOutput runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessLimits& limits, OutputDecoding decoding) {
  Pipe input = makePipe();
  Pipe output = makePipe();
  Pipe error = makePipe();

  std::vector<std::string> argv;
  argv.reserve(arguments.size() + 1);
  argv.push_back(program);
  argv.insert(argv.end(), arguments.begin(), arguments.end());

  pid_t pid = 0;
  const int spawnError = detail::startChild(
      pid, program, argv,
      {.input = input.readEnd.get(), .output = output.writeEnd.get(), .error = error.writeEnd.get()});
  if (spawnError != 0) {
    throw Exception(kProcessStartFailure,
                    "launch path not accessible: " + program + " (" + std::strerror(spawnError) + ")");
  }
  ChildProcess child(pid);

  // Only the child may hold these ends: our copy of the input's write end
  // would keep it from seeing end of file, our output write ends would keep
  // us from seeing it.
  input.writeEnd.reset();
  input.readEnd.reset();
  output.writeEnd.reset();
  error.writeEnd.reset();

  std::array<std::string, 2> texts;
  const int exitStatus =
      collect(child, pid, program, std::move(output.readEnd), std::move(error.readEnd), limits, texts);
  return ProcessOutput{decoded(std::move(texts[0]), decoding), decoded(std::move(texts[1]), decoding), exitStatus};
}

}  // namespace platform
