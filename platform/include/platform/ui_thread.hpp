#pragma once

#include <glib.h>
#include <jni.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace platform {

// The library's UI thread, its stand-in for the process's main thread,
// attached to the Java VM as a daemon thread: it runs the tasks handed to it
// one after the other, in the order given, from a GLib main context of its
// own. It never runs the process's default main context, where GTK handles
// its windows: that context belongs to whoever else uses GTK in the process
// (Java's AWT), and a task iterates it only while it shows a window of its
// own. Each task runs inside its own autorelease pool scope and JNI local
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
  struct Dispatched;
  struct LoopUnref {
    void operator()(GMainLoop* loop) const noexcept { g_main_loop_unref(loop); }
  };
  struct ContextUnref {
    void operator()(GMainContext* context) const noexcept { g_main_context_unref(context); }
  };

  static gboolean runDispatched(gpointer data);
  static void deleteDispatched(gpointer data);
  void run(std::promise<void>& started);
  void runTask(const Task& task) noexcept;

  JavaVM* const vm_;
  const std::unique_ptr<GMainContext, ContextUnref> context_;
  const std::unique_ptr<GMainLoop, LoopUnref> loop_;
  // Tasks handed over and not yet finished, so that stopping runs them all.
  std::atomic<std::size_t> pending_{0};
  JNIEnv* env_ = nullptr;
  std::thread::id id_;
  std::thread thread_;
};

}  // namespace platform
