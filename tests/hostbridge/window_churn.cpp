// Another client of the display: it makes the full-screen atoms, then makes
// and destroys top-level windows as fast as the server (and a window
// manager) takes them, for SECONDS seconds, so that a window listed a moment
// ago is often gone when asked about. Prints "churning" once the first
// windows are up.
// Usage: window_churn SECONDS
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: window_churn SECONDS\n", stderr);
    return 2;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[1]));
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    std::fputs("window_churn: no display\n", stderr);
    return 1;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  // A window manager makes these atoms; without one, a full-screen query
  // that finds them missing asks no window at all.
  for (const std::string_view atom : {"_NET_WM_PID", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN"}) {
    std::free(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(atom.size()), atom.data()), nullptr));
  }
  constexpr std::size_t kLiving = 64;
  std::deque<xcb_window_t> windows;
  bool announced = false;
  while (std::chrono::steady_clock::now() < end) {
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 16, 16, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection, window);
    windows.push_back(window);
    if (windows.size() > kLiving) {
      xcb_destroy_window(connection, windows.front());
      windows.pop_front();
    }
    // A round trip for each window: a window manager, which handles every
    // new window, would otherwise fall minutes behind.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!announced && windows.size() == kLiving) {
      std::puts("churning");
      std::fflush(stdout);
      announced = true;
    }
  }
  xcb_disconnect(connection);
  return 0;
}
