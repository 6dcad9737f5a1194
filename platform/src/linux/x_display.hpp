#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// Where an X display name ([protocol/][host]:number[.screen]) points, as
// libxcb reads it: this machine's socket, or TCP port 6000 + number on host.
struct DisplayAddress {
  bool local = true;
  std::string host;  // for TCP: a name or an address, without IPv6 brackets
  int number = 0;

  bool operator==(const DisplayAddress&) const = default;
};

// Nothing when the name is no X display name.
std::optional<DisplayAddress> parseDisplayName(std::string_view name);

// Why the X server that DISPLAY names cannot serve a connection: DISPLAY is
// unset or unreadable, no server listens there, or the server does not
// answer a connection's opening request within a few seconds. Nothing when
// it answers. Xlib and XCB wait for that answer for ever, so this probe goes
// before every connection of ours. It needs no X library: the launcher
// links none.
std::optional<std::string> unreachableDisplay();

}  // namespace platform::detail
