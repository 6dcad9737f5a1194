// The Linux back end's UI thread beside GLib's default main context.
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/ui_thread.hpp"

namespace {

using namespace std::chrono_literals;
using platform::UiThread;

// GTK and Java's AWT share the process's default main context: a callback
// of AWT's that ran on the UI thread would crash the JVM. So the UI thread
// leaves it alone, and what is queued there runs where that context is run.
TEST(UiThread, LeavesTheDefaultMainContextToOthers) {
  UiThread ui;
  std::thread::id ranOn;
  g_idle_add(
      [](gpointer data) -> gboolean {
        *static_cast<std::thread::id*>(data) = std::this_thread::get_id();
        return G_SOURCE_REMOVE;
      },
      &ranOn);
  for (int task = 0; task < 3; ++task) {
    std::promise<void> ran;
    auto outcome = ran.get_future();
    ui.dispatchAsync([&] { ran.set_value(); });
    ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready) << "the task did not run";
  }
  EXPECT_EQ(ranOn, std::thread::id());
  while (g_main_context_iteration(nullptr, FALSE) != FALSE) {
  }
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
