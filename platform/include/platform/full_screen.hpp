#pragma once

namespace platform {

// Whether a top-level window of this process is in full-screen mode, as the
// window manager reports it. False without a display that answers within a
// few seconds; a window that vanishes while it is asked about is not full
// screen.
bool processHasFullScreenWindow();

}  // namespace platform
