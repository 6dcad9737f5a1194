#pragma once

#include <optional>
#include <string>

namespace platform::detail {

// Why the X server that DISPLAY names cannot serve a connection: DISPLAY is
// unset or unreadable, no server listens there, or the server does not
// answer a connection's opening request within a few seconds. Nothing when
// it answers. Xlib and XCB wait for that answer for ever, so this probe goes
// before every connection of ours.
std::optional<std::string> unreachableDisplay();

}  // namespace platform::detail
