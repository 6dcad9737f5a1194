// Signals held back by the mask: a system's own wait (signal_wait.hpp) says
// when one is pending, and sigwait takes it.

#include "platform/deferred_signals.hpp"

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "file_descriptor.hpp"
#include "processes/child_start.hpp"
#include "processes/child_watch.hpp"
#include "processes/signal_wait.hpp"

namespace platform {

namespace {

using detail::FileDescriptor;

constexpr std::array<int, 3> kEndingSignals{SIGINT, SIGTERM, SIGHUP};
constexpr int kConventionalSignalStatus = 128;
// The child's parent-death signal. Caught, not SIGKILL: the programs the
// child started must end with it, and the parent-death signal reaches only
// the child itself.
constexpr int kParentEnded = SIGUSR1;

// The parent, whose end the child's handler tells from a stray signal.
volatile sig_atomic_t parentPid = 0;

// In the child: ends its process group, itself and every program it
// started, once the parent has gone.
void endWithTheParent(int /*signal*/) {
  if (::getppid() != parentPid) ::kill(0, SIGKILL);
}

// In the child: runs work and ends with its status, its message on the pipe.
// Nothing of the parent's (its folders, files, buffered output) may be
// cleaned up here, so the child ends with _exit.
[[noreturn]] void runChild(const std::function<void()>& work, int messages, const sigset_t& previous, pid_t parent) {
  ::setpgid(0, 0);
  // A parent killed outright takes its child and the child's programs along.
  parentPid = parent;
  struct sigaction action {};
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-union-access): sigaction's handler is a union member
  action.sa_handler = endWithTheParent;
  sigemptyset(&action.sa_mask);
  ::sigaction(kParentEnded, &action, nullptr);
  detail::endWithParent(kParentEnded, parent);
  sigset_t mask = previous;
  sigdelset(&mask, kParentEnded);
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  std::string message;
  bool threw = false;
  try {
    work();
  } catch (const std::exception& e) {
    message = e.what();
    threw = true;
  }
  for (std::size_t at = 0; at < message.size();) {
    const ssize_t written = ::write(messages, message.data() + at, message.size() - at);
    if (written <= 0 && errno != EINTR) break;
    if (written > 0) at += static_cast<std::size_t>(written);
  }
  ::_exit(threw ? 1 : 0);
}

// Stops the child and every program of its process group, and waits for it.
void stop(pid_t child) {
  ::kill(-child, SIGKILL);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// A signal of those held back that is pending, taken, if any.
int takenSignal(const sigset_t& signals) {
  sigset_t pending;
  if (::sigpending(&pending) != 0) return 0;
  for (const int signal : kEndingSignals) {
    if (sigismember(&signals, signal) != 1 || sigismember(&pending, signal) != 1) continue;
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    int taken = 0;
    if (::sigwait(&only, &taken) == 0) return taken;
  }
  return 0;
}

}  // namespace

DeferredSignals::DeferredSignals() {
  sigemptyset(&signals_);
  for (const int signal : kEndingSignals) {
    struct sigaction current {};
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-union-access): sigaction's handler is a union member
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) sigaddset(&signals_, signal);
  }
  ::pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
}

DeferredSignals::~DeferredSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

DeferredSignals::Outcome DeferredSignals::run(const std::function<void()>& work) const {
  std::array<int, 2> ends{};
  if (detail::openPipe(ends) != 0) return {.failedCall = "pipe"};
  FileDescriptor messages(ends[0]);
  FileDescriptor childEnd(ends[1]);
  detail::SignalWait wait(signals_, messages.get());
  if (wait.failedCall() != nullptr) return {.failedCall = wait.failedCall()};

  static_cast<void>(std::fflush(nullptr));
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) return {.failedCall = "fork"};
  if (child == 0) runChild(work, childEnd.get(), previous_, parent);
  ::setpgid(child, child);
  childEnd.reset();

  std::string message;
  for (bool open = true; open;) {
    // One held back before the run counts too.
    if (const int signal = takenSignal(signals_); signal != 0) {
      stop(child);
      return {.signal = signal};
    }
    const detail::SignalWait::Woken woken = wait.wait();
    if (woken.failed) {
      stop(child);
      return {.failedCall = wait.failedCall()};
    }
    if (!woken.readable) continue;
    std::array<char, 4096> buffer{};
    const ssize_t count = ::read(messages.get(), buffer.data(), buffer.size());
    if (count > 0) message.append(buffer.data(), static_cast<std::size_t>(count));
    open = count > 0 || (count < 0 && errno == EINTR);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A signal that came as the child finished still counts: the caller has
  // kept nothing of the work yet.
  return {.signal = takenSignal(signals_),
          .done = WIFEXITED(status) && WEXITSTATUS(status) == 0,
          .message = std::move(message)};
}

void DeferredSignals::forgetPending() const {
  while (takenSignal(signals_) != 0) {
  }
}

int endBySignal(int signal) {
  static_cast<void>(::signal(signal, SIG_DFL));
  // Blocked still if the process was started with it blocked.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  static_cast<void>(::raise(signal));
  return kConventionalSignalStatus + signal;
}

}  // namespace platform
