#pragma once

namespace platform {

// Whether a top-level window of this process is in full-screen mode, as the
// window manager reports it. False without a display.
bool processHasFullScreenWindow();

}  // namespace platform
