// On macOS one kqueue hears the signals (EVFILT_SIGNAL, which counts every
// attempt to send one, blocked or not) and the descriptor (EVFILT_READ):
// Darwin has no signalfd.

#include "processes/signal_wait.hpp"

#include <sys/event.h>

#include <array>
#include <cerrno>
#include <vector>

#include "file_descriptor.hpp"

namespace platform::detail {

struct SignalWait::State {
  FileDescriptor queue;
  const char* failedCall = nullptr;
};

SignalWait::SignalWait(const sigset_t& signals, int descriptor) : state_(std::make_unique<State>()) {
  state_->queue = FileDescriptor(::kqueue());
  if (state_->queue.get() < 0) {
    state_->failedCall = "kqueue";
    return;
  }
  std::vector<struct kevent> changes;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&signals, signal) != 1) continue;
    struct kevent change {};
    EV_SET(&change, signal, EVFILT_SIGNAL, EV_ADD, 0, 0, nullptr);
    changes.push_back(change);
  }
  struct kevent readable {};
  EV_SET(&readable, descriptor, EVFILT_READ, EV_ADD, 0, 0, nullptr);
  changes.push_back(readable);
  if (::kevent(state_->queue.get(), changes.data(), static_cast<int>(changes.size()), nullptr, 0, nullptr) != 0) {
    state_->failedCall = "kevent";
  }
}

SignalWait::~SignalWait() = default;

SignalWait::Woken SignalWait::wait() {
  if (state_->failedCall != nullptr) return {.failed = true};
  std::array<struct kevent, 4> events{};
  const int count = ::kevent(state_->queue.get(), nullptr, 0, events.data(), static_cast<int>(events.size()), nullptr);
  if (count < 0) {
    if (errno == EINTR) return {};
    state_->failedCall = "kevent";
    return {.failed = true};
  }
  // The signals' events only wake us: the caller looks for what is pending.
  Woken woken;
  for (int i = 0; i < count; ++i) {
    if (events[static_cast<std::size_t>(i)].filter == EVFILT_READ) woken.readable = true;
  }
  return woken;
}

const char* SignalWait::failedCall() const { return state_->failedCall; }

}  // namespace platform::detail
