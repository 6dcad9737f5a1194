// On macOS one kqueue watches a child's exit (EVFILT_PROC, NOTE_EXIT) and its
// output pipes (EVFILT_READ): Darwin has no pidfd.

#include "child_watch.hpp"

#include <fcntl.h>
#include <sys/event.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "file_descriptor.hpp"
#include "platform/exception.hpp"
#include "platform/process.hpp"

namespace platform::detail {
namespace {

[[noreturn]] void failSystemCall(const char* what, int error) {
  throw Exception(kProcessSystemFailure, std::string(what) + " failed: " + std::strerror(error));
}

// Which of the watched things an event is: the stream's index, or the exit.
constexpr std::uintptr_t kExitEvent = 2;

}  // namespace

// Darwin has no pipe2: the ends are marked before anything of ours spawns,
// and posix_spawn's file actions name what the child keeps.
int openPipe(std::array<int, 2>& ends) {
  if (::pipe(ends.data()) != 0) return errno;
  for (const int end : ends) {
    if (::fcntl(end, F_SETFD, FD_CLOEXEC) != 0) {
      const int error = errno;
      ::close(ends[0]);
      ::close(ends[1]);
      return error;
    }
  }
  return 0;
}

struct ChildWatch::State {
  FileDescriptor queue;
  std::array<int, 2> streams{};
  bool exitSeen = false;
};

ChildWatch::ChildWatch(pid_t pid, const std::array<int, 2>& streams) : state_(std::make_unique<State>()) {
  state_->queue = FileDescriptor(::kqueue());
  if (state_->queue.get() < 0) failSystemCall("kqueue", errno);
  state_->streams = streams;
  std::array<struct kevent, 3> changes{};
  EV_SET(&changes[0], streams[0], EVFILT_READ, EV_ADD, 0, 0, reinterpret_cast<void*>(std::uintptr_t{0}));
  EV_SET(&changes[1], streams[1], EVFILT_READ, EV_ADD, 0, 0, reinterpret_cast<void*>(std::uintptr_t{1}));
  EV_SET(&changes[2], pid, EVFILT_PROC, EV_ADD | EV_ONESHOT, NOTE_EXIT, 0, reinterpret_cast<void*>(kExitEvent));
  if (::kevent(state_->queue.get(), changes.data(), 2, nullptr, 0, nullptr) != 0) failSystemCall("kevent", errno);
  // A child that has already exited (a zombie not yet reaped) may be refused:
  // its exit is then as good as seen.
  if (::kevent(state_->queue.get(), &changes[2], 1, nullptr, 0, nullptr) != 0) {
    if (errno != ESRCH) failSystemCall("kevent", errno);
    state_->exitSeen = true;
  }
}

ChildWatch::~ChildWatch() = default;

ChildWatch::Ready ChildWatch::wait(std::chrono::milliseconds timeout) {
  Ready ready;
  if (state_->exitSeen) {
    state_->exitSeen = false;
    ready.exited = true;
    return ready;
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  const timespec limit{static_cast<time_t>(seconds.count()),
                       static_cast<long>(std::chrono::nanoseconds(timeout - seconds).count())};
  std::array<struct kevent, 3> events{};
  const int count = ::kevent(state_->queue.get(), nullptr, 0, events.data(), static_cast<int>(events.size()), &limit);
  if (count < 0) {
    if (errno == EINTR) return ready;
    failSystemCall("kevent", errno);
  }
  for (int i = 0; i < count; ++i) {
    const auto which = reinterpret_cast<std::uintptr_t>(events[static_cast<std::size_t>(i)].udata);
    if (which == kExitEvent) {
      ready.exited = true;
    } else if (which < ready.streams.size()) {
      ready.streams[which] = true;
    }
  }
  return ready;
}

// Closing the descriptor would drop its event too, but the caller owns it.
void ChildWatch::forgetStream(std::size_t index) {
  struct kevent change {};
  EV_SET(&change, state_->streams.at(index), EVFILT_READ, EV_DELETE, 0, 0, nullptr);
  ::kevent(state_->queue.get(), &change, 1, nullptr, 0, nullptr);
}

}  // namespace platform::detail
