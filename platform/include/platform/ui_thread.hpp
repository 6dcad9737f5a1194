#pragma once

#include <functional>
#include <memory>

namespace platform {

// A UI thread of the library's own, its stand-in for the process's main
// thread: it runs the tasks handed to it one after the other, in the order
// given, from an event loop of its own. It never runs the process's main
// event loop, where the toolkit handles its windows: that loop belongs to
// whoever else shows windows in the process (Java's AWT), and a task runs it
// only while it shows a window of its own. Each task runs inside its own
// autorelease pool scope, so nothing a task leaves behind piles up on a
// thread that never returns.
class UiThread final {
 public:
  using Task = std::function<void()>;

  // What the owner runs on the thread itself, around its life and its tasks
  // (the bridge attaches the thread to the Java VM and gives each task a
  // local frame). Any of them may be empty.
  struct Hooks {
    // Before the first task; the constructor returns once it has run.
    std::function<void()> started;
    // After the last task, as the thread ends.
    std::function<void()> ending;
    // Runs each task, given as run, inside the task's autorelease pool scope:
    // it calls run once. An exception that escapes it is logged as the
    // task's.
    std::function<void(const Task& run)> aroundTask;
  };

  explicit UiThread(Hooks hooks = {});
  // Runs the tasks already handed over, then stops the loop, runs the ending
  // hook and joins the thread.
  ~UiThread();
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;
  UiThread(UiThread&&) = delete;
  UiThread& operator=(UiThread&&) = delete;

  // Hands task to the thread and returns at once, also when called on the
  // thread itself. An exception that escapes a task is logged.
  void dispatchAsync(Task task);
  [[nodiscard]] bool isCurrent() const noexcept;

 private:
  // The thread, its event loop and what it keeps for the running task.
  class Loop;
  const std::unique_ptr<Loop> loop_;
};

}  // namespace platform
