#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>

namespace platform::detail {

// Makes a pipe whose ends close on exec, so that no other child inherits
// them; 0, or the error number the system gives.
int openPipe(std::array<int, 2>& ends);

// Waits on a child's output pipes (-1 each that is not a pipe of ours) and
// its exit together, the system's own way. Throws platform::Exception
// (kProcessSystemFailure) when the system refuses to watch.
class ChildWatch {
 public:
  ChildWatch(pid_t pid, const std::array<int, 2>& streams);
  ChildWatch(const ChildWatch&) = delete;
  ChildWatch& operator=(const ChildWatch&) = delete;
  ChildWatch(ChildWatch&&) = delete;
  ChildWatch& operator=(ChildWatch&&) = delete;
  ~ChildWatch();

  // Which streams have data or their end, and whether the child has exited
  // (said once); nothing ready when the time runs out or a signal comes.
  struct Ready {
    std::array<bool, 2> streams{};
    bool exited = false;
  };
  Ready wait(std::chrono::milliseconds timeout);
  // A stream that has ended is watched no more.
  void forgetStream(std::size_t index);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::detail
