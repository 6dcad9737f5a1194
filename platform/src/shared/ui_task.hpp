#pragma once

#include "platform/ui_thread.hpp"

namespace platform::detail {

// Runs one of the UI thread's tasks inside its autorelease pool scope,
// through the hooks' wrapper when there is one. An exception it ends with is
// logged as the task's, never let into the loop's frames.
void runUiTask(const UiThread::Hooks& hooks, const UiThread::Task& task) noexcept;

}  // namespace platform::detail
