#pragma once

#include <string>

namespace platform::detail {

// The message cut to what an alert dialog can show (2000 bytes, 20 lines),
// never inside a character, with an ellipsis where it was cut: a window
// taller than the display can take would leave the launch waiting for a
// dialog no one can see.
std::string alertDialogText(const std::string& message);

}  // namespace platform::detail
