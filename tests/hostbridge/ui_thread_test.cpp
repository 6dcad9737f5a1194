/*
 * Checks where, when and in what order UiThread runs the tasks given to dispatchAsync, and what
 * surrounds each one. Some tests wait on a promise that a task fulfils. The others close an inner
 * block around the UiThread and then read what the tasks recorded, which relies on its destructor
 * finishing the queued tasks and ending the thread before it returns. What the tasks write to is
 * therefore declared before the UiThread and needs no lock.
 */
#include "platform/ui_thread.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/string.hpp"

namespace {

using namespace std::chrono_literals;
using platform::UiThread;

// Waits for a task's outcome, failing rather than hanging when it never runs.
template <typename T>
T await(std::future<T>& outcome) {
  if (outcome.wait_for(10s) != std::future_status::ready) {
    ADD_FAILURE() << "the task did not run";
    // ADD_FAILURE only records the failure and goes on, and get() on a future that is not ready
    // would block without limit, so the whole program ends here.
    std::abort();
  }
  return outcome.get();
}

TEST(UiThread, TasksRunOnTheUiThreadAndNowhereElse) {
  UiThread ui;
  EXPECT_FALSE(ui.isCurrent());
  std::promise<std::pair<bool, std::thread::id>> ran;
  auto outcome = ran.get_future();
  // The task borrows this frame's locals; await keeps the frame alive until the value is set.
  ui.dispatchAsync([&] { ran.set_value({ui.isCurrent(), std::this_thread::get_id()}); });
  const auto [current, id] = await(outcome);
  EXPECT_TRUE(current);
  EXPECT_NE(id, std::this_thread::get_id());
}

TEST(UiThread, TasksRunInTheOrderGivenFromManyThreads) {
  std::vector<int> order;
  std::vector<std::vector<int>> given(4);
  {
    UiThread ui;
    std::vector<std::thread> senders;
    for (int sender = 0; sender < 4; ++sender) {
      senders.emplace_back([&ui, &order, sender] {
        for (int index = 0; index < 250; ++index) {
          // The value carries sender and index together: sender 2 at index 17 sends 2017. Only the
          // UI thread touches order, so the four senders need no mutex.
          ui.dispatchAsync([&order, value = sender * 1000 + index] { order.push_back(value); });
        }
      });
    }
    for (std::thread& sender : senders) sender.join();
  }
  ASSERT_EQ(order.size(), 1000U);
  // Takes 2017 apart again into sender 2 and index 17. Each sender's own sequence is checked, but
  // not how the senders interleave, which is up to the scheduler.
  for (const int value : order) given[static_cast<std::size_t>(value / 1000)].push_back(value % 1000);
  for (const std::vector<int>& values : given) {
    ASSERT_EQ(values.size(), 250U);
    for (std::size_t index = 0; index < values.size(); ++index) {
      EXPECT_EQ(values[index], static_cast<int>(index));
    }
  }
}

TEST(UiThread, DispatchFromTheUiThreadRunsAfterTheCurrentTask) {
  std::vector<std::string> steps;
  {
    UiThread ui;
    ui.dispatchAsync([&] {
      // The block may already be ending when this runs, so the expected steps also need the
      // destructor to run what a running task adds.
      ui.dispatchAsync([&] { steps.emplace_back("inner"); });
      steps.emplace_back("outer ends");
    });
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"outer ends", "inner"}));
}

TEST(UiThread, EachTaskHasItsOwnAutoreleasePool) {
  const platform::OwnedString kept = platform::OwnedString::withCharacters(u"kept");
  UiThread ui;
  std::promise<std::size_t> during;
  auto countDuring = during.get_future();
  std::promise<std::size_t> after;
  auto countAfter = after.get_future();
  ui.dispatchAsync([&] {
    // The retain raises the count from 1 to 2 and the pool now owns that extra reference, so the
    // count stays 2 until the pool drains.
    platform::autorelease(platform::retain(kept.get()));
    during.set_value(platform::retainCount(kept.get()));
  });
  ui.dispatchAsync([&] { after.set_value(platform::retainCount(kept.get())); });
  EXPECT_EQ(await(countDuring), 2U);
  EXPECT_EQ(await(countAfter), 1U);
}

TEST(UiThread, ThrowingTaskDoesNotStopLaterTasks) {
  UiThread ui;
  std::promise<void> later;
  auto ran = later.get_future();
  ui.dispatchAsync([] { throw std::runtime_error("task failed"); });
  // Not a std::exception, so a handler for that type alone would let it through.
  ui.dispatchAsync([] { throw 42; });
  ui.dispatchAsync([&] { later.set_value(); });
  await(ran);
}

TEST(UiThread, HooksRunOnTheThreadAroundItsLifeAndEachTask) {
  std::vector<std::string> steps;
  std::thread::id hookThread;
  {
    UiThread::Hooks hooks;
    hooks.started = [&] {
      hookThread = std::this_thread::get_id();
      steps.emplace_back("started");
    };
    hooks.ending = [&] { steps.emplace_back("ending"); };
    hooks.aroundTask = [&](const UiThread::Task& run) {
      EXPECT_EQ(std::this_thread::get_id(), hookThread);
      steps.emplace_back("before");
      try {
        run();
      } catch (...) {
        steps.emplace_back("after");
        // Passed on so that UiThread itself meets the failure with a hook in between.
        throw;
      }
      steps.emplace_back("after");
    };
    UiThread ui(std::move(hooks));
    // The constructor returned after the started hook.
    EXPECT_EQ(steps, std::vector<std::string>{"started"});
    ui.dispatchAsync([&] { steps.emplace_back("first"); });
    ui.dispatchAsync([] { throw std::runtime_error("task failed"); });
    ui.dispatchAsync([&] { steps.emplace_back("third"); });
  }
  EXPECT_NE(hookThread, std::this_thread::get_id());
  // The before and after with nothing between them belong to the throwing task.
  EXPECT_EQ(steps, (std::vector<std::string>{"started", "before", "first", "after", "before", "after", "before",
                                             "third", "after", "ending"}));
}

}  // namespace
