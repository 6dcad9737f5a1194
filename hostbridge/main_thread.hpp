#pragma once

#include "platform/ui_thread.hpp"

namespace hostbridge {

// What the library's UI threads do on their own behalf: attach to theVM as
// a daemon thread when they start, run each task inside a JNI local frame and
// detach when they end.
platform::UiThread::Hooks mainThreadHooks();

// The library's main thread and main queue: its one UI thread, started the
// first time the library refers to it, attached to theVM.
platform::UiThread& mainThread();

inline bool isMainThread() { return mainThread().isCurrent(); }

}  // namespace hostbridge
