#pragma once

#include "platform/ui_thread.hpp"

namespace hostbridge {

// The library's main thread and main queue: its one UI thread, started the
// first time the library refers to it, attached to theVM.
platform::UiThread& mainThread();

inline bool isMainThread() { return mainThread().isCurrent(); }

}  // namespace hostbridge
