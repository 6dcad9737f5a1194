#include "platform/ui_thread.hpp"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "ui_task.hpp"

namespace platform {
// The loop is a queue of the thread's own under a standard lock, which
// ThreadSanitizer sees: what a thread did before handing a task over happens
// before the task runs. It needs no GLib, so the library loads where there is
// no desktop; and it never touches GLib's default main context, where GTK
// and AWT handle their windows.
class UiThread::Loop final {
 public:
  explicit Loop(Hooks hooks) : hooks_(std::move(hooks)) {
    std::promise<void> started;
    std::future<void> ready = started.get_future();
    thread_ = std::thread([this, &started] { run(started); });
    id_ = thread_.get_id();
    ready.wait();
  }
  // The tasks still queued run before the thread ends.
  ~Loop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;
  Loop(Loop&&) = delete;
  Loop& operator=(Loop&&) = delete;

  void dispatchAsync(Task task) {
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

  [[nodiscard]] bool isCurrent() const noexcept { return std::this_thread::get_id() == id_; }

 private:
  void run(std::promise<void>& started) {
    if (hooks_.started) hooks_.started();
    started.set_value();
    while (const std::optional<Task> task = next()) detail::runUiTask(hooks_, *task);
    if (hooks_.ending) hooks_.ending();
  }

  // The oldest task, waiting for one; nothing once stopping with none left.
  std::optional<Task> next() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return std::nullopt;
    Task task = std::move(queue_.front());
    queue_.pop_front();
    return task;
  }

  const Hooks hooks_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  bool stopping_ = false;
  std::thread::id id_;
  std::thread thread_;
};

UiThread::UiThread(Hooks hooks) : loop_(std::make_unique<Loop>(std::move(hooks))) {}

UiThread::~UiThread() = default;

void UiThread::dispatchAsync(Task task) { loop_->dispatchAsync(std::move(task)); }

bool UiThread::isCurrent() const noexcept { return loop_->isCurrent(); }

}  // namespace platform
