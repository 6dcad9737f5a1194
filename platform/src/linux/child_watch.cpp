// On Linux a child's exit is a pidfd, polled with its output pipes.

#include "processes/child_watch.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "file_descriptor.hpp"
#include "platform/exception.hpp"
#include "platform/process.hpp"

namespace platform::detail {

// Returns 0 or the errno value. O_CLOEXEC is set as the pipe is made, so a program started by
// another thread in between cannot inherit the ends.
int openPipe(std::array<int, 2>& ends) { return ::pipe2(ends.data(), O_CLOEXEC) == 0 ? 0 : errno; }

// Slots 0 and 1 of polled are the output streams, slot 2 the pidfd. exitWatch owns that pidfd and
// must live as long as the slot refers to it.
struct ChildWatch::State {
  FileDescriptor exitWatch;
  std::array<pollfd, 3> polled{};
};

// Called through syscall: glibc 2.36 declares pidfd_open without C linkage
// for C++.
ChildWatch::ChildWatch(pid_t pid, const std::array<int, 2>& streams) : state_(std::make_unique<State>()) {
  state_->exitWatch = FileDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0U)));
  if (state_->exitWatch.get() < 0) {
    throw Exception(kProcessSystemFailure, std::string("pidfd_open failed: ") + std::strerror(errno));
  }
  state_->polled = {pollfd{streams[0], POLLIN, 0}, pollfd{streams[1], POLLIN, 0},
                    pollfd{state_->exitWatch.get(), POLLIN, 0}};
}

ChildWatch::~ChildWatch() = default;

ChildWatch::Ready ChildWatch::wait(std::chrono::milliseconds timeout) {
  auto& polled = state_->polled;
  // poll takes a negative timeout as "wait forever", so negative values become 0 and oversized
  // ones INT_MAX.
  const int milliseconds = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, INT_MAX));
  if (::poll(polled.data(), polled.size(), milliseconds) < 0) {
    // A signal ends the wait early with nothing ready, so callers must expect an empty result
    // before the timeout.
    if (errno == EINTR) return {};
    throw Exception(kProcessSystemFailure, std::string("poll failed: ") + std::strerror(errno));
  }
  Ready ready;
  // Any event counts, including POLLHUP, so a closed pipe is also reported as ready.
  for (std::size_t i = 0; i < ready.streams.size(); ++i) ready.streams[i] = polled[i].fd >= 0 && polled[i].revents != 0;
  if (polled[2].fd >= 0 && polled[2].revents != 0) {
    ready.exited = true;
    // A pidfd stays readable once the process has exited. poll skips negative descriptors, so the
    // exit is reported once only.
    polled[2].fd = -1;
  }
  return ready;
}

void ChildWatch::forgetStream(std::size_t index) { state_->polled.at(index).fd = -1; }

}  // namespace platform::detail
