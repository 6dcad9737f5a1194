#include "platform/full_screen.hpp"

#include <unistd.h>

#include <cstdint>
#include <vector>

#include "xcb_windows.hpp"

// Full screen is EWMH's _NET_WM_STATE_FULLSCREEN on a window whose
// _NET_WM_PID is this process.
namespace platform {

bool processHasFullScreenWindow() {
  using namespace detail;
  const auto display = connectToDisplay();
  if (!display) return false;
  xcb_connection_t* const x = display->connection.get();

  // Every request is sent before the first reply is awaited: one round trip
  // for the atoms, one for the list, one for each property across windows.
  const auto pidCookie = askAtom(x, "_NET_WM_PID");
  const auto stateCookie = askAtom(x, "_NET_WM_STATE");
  const auto fullScreenCookie = askAtom(x, "_NET_WM_STATE_FULLSCREEN");
  const xcb_atom_t pidAtom = existingAtom(x, pidCookie);
  const xcb_atom_t stateAtom = existingAtom(x, stateCookie);
  const xcb_atom_t fullScreen = existingAtom(x, fullScreenCookie);
  if (pidAtom == XCB_ATOM_NONE || stateAtom == XCB_ATOM_NONE || fullScreen == XCB_ATOM_NONE) return false;

  const std::vector<xcb_window_t> windows = topLevelWindows(x, display->root);
  std::vector<xcb_get_property_cookie_t> pids;
  pids.reserve(windows.size());
  for (const xcb_window_t window : windows) pids.push_back(askProperty(x, window, pidAtom, XCB_ATOM_CARDINAL));
  const auto self = static_cast<std::uint32_t>(::getpid());
  std::vector<xcb_get_property_cookie_t> states;
  for (std::size_t index = 0; index < windows.size(); ++index) {
    const auto pid = items(x, pids[index], XCB_ATOM_CARDINAL);
    if (pid.size() == 1 && pid.front() == self) {
      states.push_back(askProperty(x, windows[index], stateAtom, XCB_ATOM_ATOM));
    }
  }
  for (const xcb_get_property_cookie_t cookie : states) {
    for (const std::uint32_t state : items(x, cookie, XCB_ATOM_ATOM)) {
      if (state == fullScreen) return true;
    }
  }
  return false;
}

}  // namespace platform
