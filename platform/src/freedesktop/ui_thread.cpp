#include "platform/ui_thread.hpp"

#include <glib.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include "ui_task.hpp"

namespace platform {
// The loop is a GLib main context of the thread's own, never the default
// one, where GTK handles its windows.
class UiThread::Loop final {
 public:
  explicit Loop(Hooks hooks)
      : hooks_(std::move(hooks)), context_(g_main_context_new()), loop_(g_main_loop_new(context_.get(), FALSE)) {
    std::promise<void> started;
    std::future<void> ready = started.get_future();
    thread_ = std::thread([this, &started] { run(started); });
    id_ = thread_.get_id();
    ready.wait();
  }
  // The quit is no task of the owner's, so it bypasses the hooks; the tasks
  // still queued run after it, before the thread ends.
  ~Loop() {
    GSource* source = g_idle_source_new();
    g_source_set_callback(source, &Loop::quit, loop_.get(), nullptr);
    g_source_attach(source, context_.get());
    g_source_unref(source);
    thread_.join();
  }
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;
  Loop(Loop&&) = delete;
  Loop& operator=(Loop&&) = delete;

  void dispatchAsync(Task task) {
    pending_.fetch_add(1, std::memory_order_relaxed);
    // An idle source rather than g_main_context_invoke, which would run the
    // task at once on a calling thread that can take the context.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, &Loop::runOldest, this, nullptr);
    // The task itself goes through a queue of ours, each source running the
    // oldest, under a lock that ThreadSanitizer sees (GLib's own locks are
    // hidden from it): what this thread did before, the making of the source
    // included, happens before the task runs.
    {
      const std::lock_guard lock(queueMutex_);
      queue_.push_back(std::move(task));
    }
    g_source_attach(source, context_.get());
    g_source_unref(source);
  }

  [[nodiscard]] bool isCurrent() const noexcept { return std::this_thread::get_id() == id_; }

 private:
  struct LoopUnref {
    void operator()(GMainLoop* loop) const noexcept { g_main_loop_unref(loop); }
  };
  struct ContextUnref {
    void operator()(GMainContext* context) const noexcept { g_main_context_unref(context); }
  };

  static gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }

  static gboolean runOldest(gpointer data) {
    auto* loop = static_cast<Loop*>(data);
    loop->runTask(loop->takeOldest());
    return G_SOURCE_REMOVE;
  }

  Task takeOldest() {
    const std::lock_guard lock(queueMutex_);
    Task task = std::move(queue_.front());
    queue_.pop_front();
    return task;
  }

  void run(std::promise<void>& started) {
    if (hooks_.started) hooks_.started();
    started.set_value();
    g_main_loop_run(loop_.get());
    while (pending_.load(std::memory_order_acquire) != 0) g_main_context_iteration(context_.get(), TRUE);
    if (hooks_.ending) hooks_.ending();
  }

  void runTask(const Task& task) noexcept {
    detail::runUiTask(hooks_, task);
    pending_.fetch_sub(1, std::memory_order_release);
  }

  const Hooks hooks_;
  const std::unique_ptr<GMainContext, ContextUnref> context_;
  const std::unique_ptr<GMainLoop, LoopUnref> loop_;
  // Tasks handed over and not yet finished, so that stopping runs them all.
  std::atomic<std::size_t> pending_{0};
  std::mutex queueMutex_;
  std::deque<Task> queue_;
  std::thread::id id_;
  std::thread thread_;
};

UiThread::UiThread(Hooks hooks) : loop_(std::make_unique<Loop>(std::move(hooks))) {}

UiThread::~UiThread() = default;

void UiThread::dispatchAsync(Task task) { loop_->dispatchAsync(std::move(task)); }

bool UiThread::isCurrent() const noexcept { return loop_->isCurrent(); }

}  // namespace platform
