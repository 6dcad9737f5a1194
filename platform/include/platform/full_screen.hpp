#pragma once

namespace platform {

// Whether a top-level window of this process is in full-screen mode: EWMH's
// _NET_WM_STATE_FULLSCREEN on a window whose _NET_WM_PID is this process.
// False without a display.
bool processHasFullScreenWindow();

}  // namespace platform
