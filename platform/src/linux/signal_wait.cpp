// On Linux a signalfd is readable while one of its signals is pending, and
// is polled with the descriptor.

#include "processes/signal_wait.hpp"

#include <poll.h>
#include <sys/signalfd.h>

#include <array>
#include <cerrno>

#include "file_descriptor.hpp"

namespace platform::detail {

struct SignalWait::State {
  FileDescriptor signals;
  std::array<pollfd, 2> polled{};
  // Once set, every later wait fails at once without polling.
  const char* failedCall = nullptr;
};

SignalWait::SignalWait(const sigset_t& signals, int descriptor) : state_(std::make_unique<State>()) {
  // The signals must be blocked in the process's threads; otherwise they are delivered the usual
  // way and never make this descriptor readable.
  state_->signals = FileDescriptor(::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
  if (state_->signals.get() < 0) state_->failedCall = "signalfd";
  state_->polled = {pollfd{state_->signals.get(), POLLIN, 0}, pollfd{descriptor, POLLIN, 0}};
}

SignalWait::~SignalWait() = default;

SignalWait::Woken SignalWait::wait() {
  if (state_->failedCall != nullptr) return {.failed = true};
  if (::poll(state_->polled.data(), state_->polled.size(), -1) < 0) {
    // A handler that interrupts poll is no failure; the caller simply waits again.
    if (errno == EINTR) return {};
    state_->failedCall = "poll";
    return {.failed = true};
  }
  // Hang-up and error count as readable too. A pending signal is not consumed here.
  return {.readable = state_->polled[1].revents != 0};
}

const char* SignalWait::failedCall() const { return state_->failedCall; }

}  // namespace platform::detail
