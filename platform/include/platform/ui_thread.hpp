#pragma once

#include <jni.h>

#include <functional>
#include <memory>

namespace platform {

// The library's UI thread, its stand-in for the process's main thread,
// attached to the Java VM as a daemon thread: it runs the tasks handed to it
// one after the other, in the order given, from an event loop of its own.
// It never runs the process's main event loop, where the toolkit handles its
// windows: that loop belongs to whoever else shows windows in the process
// (Java's AWT), and a task runs it only while it shows a window of its own.
// Each task runs inside its own autorelease pool scope and JNI local
// frame, so nothing a task leaves behind piles up on a thread that never
// returns to Java.
class UiThread final {
 public:
  using Task = std::function<void()>;

  // Starts the thread and returns once it is attached to vm (not attached
  // when vm is null).
  explicit UiThread(JavaVM* vm);
  // Runs the tasks already handed over, then stops the loop, detaches the
  // thread from the Java VM and joins it.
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
