#pragma once

#include <csignal>
#include <functional>

namespace make_bundle {

// One of the signals that end the tool from outside (Ctrl-C, kill's default,
// a closed terminal) arrived while work was deferring it.
class Interrupted {
 public:
  explicit Interrupted(int signal) : signal_(signal) {}
  [[nodiscard]] int signal() const { return signal_; }

 private:
  int signal_;
};

// Holds back SIGINT, SIGTERM and SIGHUP, except those the tool was started
// to ignore, for as long as it lives; a signal held back arrives when it
// goes. What is made meanwhile can thus be removed before the signal ends
// the tool.
class DeferredSignals {
 public:
  DeferredSignals();
  ~DeferredSignals();
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

  // Runs work in a child process of its own, so that on a signal the child
  // and every program it started can be stopped at once and nothing writes
  // any more when the caller cleans up. Returns once work has returned;
  // throws InputError with the message of what work threw, and Interrupted
  // when a signal came before work was done, after the child and its
  // programs have ended.
  void run(const std::function<void()>& work) const;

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

}  // namespace make_bundle
