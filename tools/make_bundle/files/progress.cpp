/*
 * Prints a run's steps and their times: constructing a Step announces it and destroying it prints
 * its closing line. On a terminal a ticker thread redraws the line in between and shares ended_
 * with the destructor under mutex_; otherwise no thread is started.
 */
#include "files/progress.hpp"

#include <cstdio>
#include <exception>
#include <utility>

#include "platform/system_info.hpp"

namespace make_bundle {

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

Progress::Progress(bool quiet)
    : quiet_(quiet),
      terminal_(!quiet && platform::standardOutputIsTerminal()),
      start_(std::chrono::steady_clock::now()) {}

void Progress::finished(const std::string& what) const {
  if (quiet_) return;
  std::printf("make-bundle: %s in %.1f s\n", what.c_str(), secondsSince(start_));
  std::fflush(stdout);
}

Progress::Step::Step(const Progress& progress, std::string what)
    : progress_(progress),
      what_(std::move(what)),
      start_(std::chrono::steady_clock::now()),
      exceptions_(std::uncaught_exceptions()) {
  if (progress_.quiet_) return;
  if (progress_.terminal_) {
    ticker_ = std::thread([this] { tick(); });
  } else {
    std::printf("make-bundle: %s...\n", what_.c_str());
    std::fflush(stdout);
  }
}

// Rewrites the step's line once a second until the step ends.
void Progress::Step::tick() {
  // Held except while waiting, so ended_ is never read while the destructor sets it.
  std::unique_lock lock(mutex_);
  for (int seconds = 0; !ended_; ++seconds) {
    std::printf("\rmake-bundle: %s... %d s", what_.c_str(), seconds);
    std::fflush(stdout);
    // Each wake-up is counted from start_, so the time spent printing does not add up into drift.
    // The predicate ends the wait early once the step is over.
    wake_.wait_until(lock, start_ + std::chrono::seconds(seconds + 1), [this] { return ended_; });
  }
}

Progress::Step::~Step() {
  // The ticker is joined before the closing line is printed, so it cannot write over that line.
  if (ticker_.joinable()) {
    {
      const std::scoped_lock lock(mutex_);
      ended_ = true;
    }
    wake_.notify_one();
    ticker_.join();
  }
  if (progress_.quiet_) return;
  // On a terminal the line ends, so that an error starts on a line of its own.
  const char* start = progress_.terminal_ ? "\r" : "";
  // More exceptions in flight than at construction mean that this step is being unwound. A step
  // that starts and ends during the same unwinding counts one both times and is still reported as
  // done.
  if (std::uncaught_exceptions() > exceptions_) {
    if (progress_.terminal_) std::printf("%smake-bundle: %s... stopped\n", start, what_.c_str());
  } else {
    std::printf("%smake-bundle: %s: done in %.1f s\n", start, what_.c_str(), secondsSince(start_));
  }
  std::fflush(stdout);
}

}  // namespace make_bundle
