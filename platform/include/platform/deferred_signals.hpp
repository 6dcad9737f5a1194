#pragma once

#include <csignal>
#include <functional>
#include <string>

namespace platform {

// Holds back SIGINT, SIGTERM and SIGHUP, except those the process was
// started to ignore, for as long as it lives; a signal held back arrives
// when it goes. What is made meanwhile can thus be removed before the signal
// ends the process.
class DeferredSignals {
 public:
  // How a run of work ended.
  struct Outcome {
    int signal = 0;                    // a signal held back came first, or as work finished
    bool done = false;                 // work returned
    std::string message{};             // what work threw, when it threw a std::exception
    const char* failedCall = nullptr;  // the system call without which work could not run or be watched
  };

  DeferredSignals();
  ~DeferredSignals();
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

  // Runs work in a child process of its own, so that on a signal the child
  // and every program it started can be stopped at once and nothing writes
  // any more when the caller cleans up: it leads a process group, which ends
  // whole when this process does, killed outright or not (not on macOS, which
  // has no parent-death signal). Returns once work has returned or thrown,
  // or, after the child and its programs have ended, once a signal came.
  [[nodiscard]] Outcome run(const std::function<void()>& work) const;

  // Takes the signals held back so far without acting on them, for a run
  // that has nothing left to undo.
  void forgetPending() const;

 private:
  sigset_t signals_{};
  sigset_t previous_{};
};

// Ends the process with the signal as if it had never been caught; returns
// the conventional exit status for it should the process go on.
int endBySignal(int signal);

}  // namespace platform
