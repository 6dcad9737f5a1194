#include "platform/ui_thread.hpp"

#import <Foundation/Foundation.h>

#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/autorelease_pool.hpp"
#include "ui_task.hpp"

namespace platform::detail {

// What the thread's entry point and the selectors posted to its run loop
// call.
class UiThreadEvents {
 public:
  virtual void run() = 0;
  virtual void drain() noexcept = 0;
  virtual void stop() noexcept = 0;

 protected:
  UiThreadEvents() = default;
  ~UiThreadEvents() = default;
  UiThreadEvents(const UiThreadEvents&) = default;
  UiThreadEvents& operator=(const UiThreadEvents&) = default;
  UiThreadEvents(UiThreadEvents&&) = default;
  UiThreadEvents& operator=(UiThreadEvents&&) = default;
};

}  // namespace platform::detail

// The Objective-C face of the loop.
@interface PlatformUiThreadRunner : NSObject {
 @public
  platform::detail::UiThreadEvents* loop;
}
- (void)run:(id)unused;
- (void)drain;
- (void)stop;
- (void)keepAlive:(NSTimer*)timer;
@end

namespace platform {

// The thread is an NSThread with a run loop of its own, never the main run
// loop, where AppKit handles the process's windows. The tasks wait in a queue
// of ours, in the order given; a post of drain with
// performSelector:onThread: wakes the thread, which then runs every task
// queued. A task handed over by a task runs in the same drain: GNUstep leaves
// a post that a thread makes to itself during its run loop's turn waiting
// until another input comes.
class UiThread::Loop final : detail::UiThreadEvents {
 public:
  explicit Loop(Hooks hooks) : hooks_(std::move(hooks)), runner_([[PlatformUiThreadRunner alloc] init]) {
    runner_->loop = this;
    std::future<void> ready = started_.get_future();
    ended_ = finished_.get_future();
    const AutoreleasePool pool;
    thread_ = [[NSThread alloc] initWithTarget:runner_ selector:@selector(run:) object:nil];
    [thread_ start];
    ready.wait();
  }
  // The stop follows the wake of every task handed over so far, and the
  // thread runs what is still queued before it ends.
  ~Loop() {
    post(@selector(stop));
    ended_.wait();
    [thread_ release];
    [runner_ release];
  }
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;
  Loop(Loop&&) = delete;
  Loop& operator=(Loop&&) = delete;

  void dispatchAsync(Task task) {
    {
      const std::lock_guard lock(queueMutex_);
      queue_.push_back(std::move(task));
    }
    if (!(isCurrent() && draining_)) post(@selector(drain));
  }

  [[nodiscard]] bool isCurrent() const noexcept { return std::this_thread::get_id() == id_.load(); }

  void run() override {
    id_.store(std::this_thread::get_id());
    NSRunLoop* runLoop = [NSRunLoop currentRunLoop];
    // A timer that never fires keeps the run loop waiting while no task is
    // posted (a port would be a socket file on GNUstep); the run loop keeps
    // it until it is invalidated.
    NSTimer* keepAlive = nil;
    {
      const AutoreleasePool pool;
      keepAlive = [NSTimer timerWithTimeInterval:[[NSDate distantFuture] timeIntervalSinceNow]
                                          target:runner_
                                        selector:@selector(keepAlive:)
                                        userInfo:nil
                                         repeats:NO];
      [runLoop addTimer:keepAlive forMode:NSDefaultRunLoopMode];
      if (hooks_.started) hooks_.started();
    }
    started_.set_value();
    while (!stopping_) {
      const AutoreleasePool pool;
      [runLoop runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantFuture]];
    }
    drain();
    {
      const AutoreleasePool pool;
      [keepAlive invalidate];
      if (hooks_.ending) hooks_.ending();
    }
    finished_.set_value();
  }

  void drain() noexcept override {
    draining_ = true;
    for (Task task = takeOldest(); task; task = takeOldest()) runTask(task);
    draining_ = false;
  }

  void stop() noexcept override { stopping_ = true; }

 private:
  // The post makes objects of Foundation's own, which the calling thread,
  // maybe one Foundation never saw, must have a pool for.
  void post(SEL selector) {
    const AutoreleasePool pool;
    [runner_ performSelector:selector onThread:thread_ withObject:nil waitUntilDone:NO];
  }

  Task takeOldest() {
    const std::lock_guard lock(queueMutex_);
    if (queue_.empty()) return {};
    Task task = std::move(queue_.front());
    queue_.pop_front();
    return task;
  }

  void runTask(const Task& task) noexcept { detail::runUiTask(hooks_, task); }

  const Hooks hooks_;
  PlatformUiThreadRunner* const runner_;
  NSThread* thread_ = nil;
  std::promise<void> started_;
  std::promise<void> finished_;
  std::future<void> ended_;
  std::atomic<std::thread::id> id_;
  // Read and written on the thread only.
  bool stopping_ = false;
  bool draining_ = false;
  std::mutex queueMutex_;
  std::deque<Task> queue_;
};

UiThread::UiThread(Hooks hooks) : loop_(std::make_unique<Loop>(std::move(hooks))) {}

UiThread::~UiThread() = default;

void UiThread::dispatchAsync(Task task) { loop_->dispatchAsync(std::move(task)); }

bool UiThread::isCurrent() const noexcept { return loop_->isCurrent(); }

}  // namespace platform

@implementation PlatformUiThreadRunner
- (void)run:(id)unused {
  (void)unused;
  loop->run();
}
- (void)drain {
  loop->drain();
}
- (void)stop {
  loop->stop();
}
- (void)keepAlive:(NSTimer*)timer {
  (void)timer;
}
@end
