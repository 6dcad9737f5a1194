#pragma once

#include <functional>

#include "platform/deferred_signals.hpp"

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

// The tool's signals held back while it lives (platform::DeferredSignals),
// and its assembly's steps run apart.
class DeferredSignals {
 public:
  // Runs work in a child process of its own, so that on a signal the child
  // and every program it started can be stopped at once and nothing writes
  // any more when the caller cleans up. Returns once work has returned;
  // throws InputError with the message of what work threw, and Interrupted
  // when a signal came before work was done, after the child and its
  // programs have ended.
  void run(const std::function<void()>& work) const;

  // Takes the signals held back so far without acting on them, for a run
  // that has nothing left to undo.
  void forgetPending() const { signals_.forgetPending(); }

 private:
  platform::DeferredSignals signals_;
};

}  // namespace make_bundle
