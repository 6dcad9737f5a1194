/*
 * Calls the task directly or hands it to aroundTask, with both handlers around either path.
 */
#include "ui_task.hpp"

#include <exception>
#include <string>

#include "platform/autorelease_pool.hpp"
#include "platform/system_log.hpp"

namespace platform::detail {

void runUiTask(const UiThread::Hooks& hooks, const UiThread::Task& task) noexcept {
  // Stands outside the try block, so the pool is still open while a handler logs.
  const AutoreleasePool pool;
  try {
    if (hooks.aroundTask) {
      hooks.aroundTask(task);
    } else {
      task();
    }
  } catch (const std::exception& error) {
    systemLog(std::string("A UI thread task ended with an exception: ") + error.what());
  } catch (...) {
    systemLog("A UI thread task ended with an exception.");
  }
}

}  // namespace platform::detail
