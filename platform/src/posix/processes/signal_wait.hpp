#pragma once

#include <signal.h>

#include <memory>

namespace platform::detail {

// Wakes when one of some signals, which the caller blocks, is pending or
// when a descriptor can be read, the system's own way. It takes no signal:
// sigwait does, once the caller sees it pending.
class SignalWait {
 public:
  SignalWait(const sigset_t& signals, int descriptor);
  SignalWait(const SignalWait&) = delete;
  SignalWait& operator=(const SignalWait&) = delete;
  SignalWait(SignalWait&&) = delete;
  SignalWait& operator=(SignalWait&&) = delete;
  ~SignalWait();

  struct Woken {
    bool failed = false;    // failedCall names the call
    bool readable = false;  // the descriptor has data or its end
  };
  // May wake with nothing ready.
  Woken wait();

  // The system call without which there is no wait; null while it works.
  [[nodiscard]] const char* failedCall() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::detail
