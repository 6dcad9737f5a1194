// On macOS one kqueue watches a child's exit (EVFILT_PROC, NOTE_EXIT) and its
// output pipes (EVFILT_READ): Darwin has no pidfd.

#include "processes/child_watch.hpp"

#include <fcntl.h>
#include <sys/event.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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

// Darwin has no pipe2: the ends are marked as soon as they are made.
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
  // A stream of -1 is not watched: the child writes to a file, or to ours.
  std::array<struct kevent, 2> changes{};
  int watched = 0;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (streams[i] < 0) continue;
    EV_SET(&changes[static_cast<std::size_t>(watched++)], streams[i], EVFILT_READ, EV_ADD, 0, 0,
           reinterpret_cast<void*>(static_cast<std::uintptr_t>(i)));
  }
  if (watched > 0 && ::kevent(state_->queue.get(), changes.data(), watched, nullptr, 0, nullptr) != 0) {
    failSystemCall("kevent", errno);
  }
  struct kevent exitChange {};
  EV_SET(&exitChange, pid, EVFILT_PROC, EV_ADD | EV_ONESHOT, NOTE_EXIT, 0, reinterpret_cast<void*>(kExitEvent));
  // A child that has already exited (a zombie not yet reaped) may be refused:
  // its exit is then as good as seen.
  if (::kevent(state_->queue.get(), &exitChange, 1, nullptr, 0, nullptr) != 0) {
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
  // As long as poll waits on Linux at most: a wait for ever is a loop of
  // these.
  const auto bounded = std::clamp(timeout, std::chrono::milliseconds(0), std::chrono::milliseconds(INT_MAX));
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(bounded);
  const timespec limit{static_cast<time_t>(seconds.count()),
                       static_cast<long>(std::chrono::nanoseconds(bounded - seconds).count())};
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
  if (state_->streams.at(index) < 0) return;
  struct kevent change {};
  EV_SET(&change, state_->streams.at(index), EVFILT_READ, EV_DELETE, 0, 0, nullptr);
  ::kevent(state_->queue.get(), &change, 1, nullptr, 0, nullptr);
  state_->streams.at(index) = -1;
}

}  // namespace platform::detail
