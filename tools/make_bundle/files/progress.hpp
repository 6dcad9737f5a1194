#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace make_bundle {

// Says on standard output what a run is doing, as jlink and a training run
// may take a minute: each step as it starts and as it ends, with its time.
// On a terminal a step is one line that counts its seconds in place; a quiet
// run says nothing.
class Progress {
 public:
  explicit Progress(bool quiet);

  // A step of the run, from its construction to its destruction; one at a
  // time. A step ended by an exception says nothing more: the error does.
  class Step {
   public:
    Step(const Progress& progress, std::string what);
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    void tick();

    const Progress& progress_;
    std::string what_;
    std::chrono::steady_clock::time_point start_;
    int exceptions_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool ended_ = false;
    std::thread ticker_;  // last: it reads the members above
  };

  // The closing line, with the whole run's time.
  void finished(const std::string& what) const;

 private:
  bool quiet_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace make_bundle
