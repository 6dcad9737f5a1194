#include "platform/full_screen.hpp"

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "x_display.hpp"

// Full screen is EWMH's _NET_WM_STATE_FULLSCREEN on a window whose
// _NET_WM_PID is this process.
//
// The questions go through an XCB connection of our own: XCB hands each
// request's error to its caller, while Xlib hands it to the process-wide
// error handler, whose default ends the process. Other clients destroy their
// windows whenever they like, so a window listed a moment ago may be gone;
// it is then simply not full screen.
namespace platform {
namespace {

struct ConnectionCloser {
  void operator()(xcb_connection_t* connection) const noexcept { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> own(Reply* reply) {
  return Owned<Reply>(reply, &std::free);
}

// An atom that some client has made; none when nobody has, for then it
// cannot be on any window.
xcb_atom_t existingAtom(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
  const auto reply = own(xcb_intern_atom_reply(connection, cookie, nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_intern_atom_cookie_t askAtom(xcb_connection_t* connection, std::string_view name) {
  return xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data());
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                      xcb_atom_t type) {
  constexpr std::uint32_t kMaximumItems = 4096;
  return xcb_get_property(connection, 0, window, name, type, 0, kMaximumItems);
}

// The items of a 32-bit property; none for a window that is gone, whose
// error the reply hands back here and nowhere else.
std::vector<std::uint32_t> items(xcb_connection_t* connection, xcb_get_property_cookie_t cookie, xcb_atom_t type) {
  xcb_generic_error_t* error = nullptr;
  const auto reply = own(xcb_get_property_reply(connection, cookie, &error));
  std::free(error);
  if (!reply || reply->type != type || reply->format != 32) return {};
  const std::span values(static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(std::uint32_t));
  return {values.begin(), values.end()};
}

// The window manager's list of managed top-level windows; without a window
// manager, the root's children.
std::vector<xcb_window_t> topLevelWindows(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t clientList) {
  if (clientList != XCB_ATOM_NONE) {
    auto windows = items(connection, askProperty(connection, root, clientList, XCB_ATOM_WINDOW), XCB_ATOM_WINDOW);
    if (!windows.empty()) return windows;
  }
  xcb_generic_error_t* error = nullptr;
  const auto tree = own(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), &error));
  std::free(error);
  if (!tree) return {};
  const std::span children(xcb_query_tree_children(tree.get()),
                           static_cast<std::size_t>(xcb_query_tree_children_length(tree.get())));
  return {children.begin(), children.end()};
}

// Connecting finds the X authority file through libXau, which keeps its name
// in one buffer for the whole process and frees and makes it again whenever
// it finds it too small: two Java threads connecting at once wrote into freed
// memory (AddressSanitizer caught it under FullScreenChurnTest). Connections
// are made one at a time; what follows on each is the caller's own.
Connection connectToDisplay(int& screenNumber) {
  static std::mutex connecting;
  const std::lock_guard lock(connecting);
  return Connection(xcb_connect(nullptr, &screenNumber));
}

}  // namespace

bool processHasFullScreenWindow() {
  // XCB would wait for ever for a server that does not answer.
  if (detail::unreachableDisplay()) return false;
  int screenNumber = 0;
  const Connection connection = connectToDisplay(screenNumber);
  if (xcb_connection_has_error(connection.get()) != 0) return false;
  xcb_connection_t* const x = connection.get();
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
  for (int index = 0; index < screenNumber && screens.rem > 0; ++index) xcb_screen_next(&screens);
  if (screens.rem == 0) return false;
  const xcb_window_t root = screens.data->root;

  // Every request is sent before the first reply is awaited: one round trip
  // for the atoms, one for the list, one for each property across windows.
  const auto clientListCookie = askAtom(x, "_NET_CLIENT_LIST");
  const auto pidCookie = askAtom(x, "_NET_WM_PID");
  const auto stateCookie = askAtom(x, "_NET_WM_STATE");
  const auto fullScreenCookie = askAtom(x, "_NET_WM_STATE_FULLSCREEN");
  const xcb_atom_t clientList = existingAtom(x, clientListCookie);
  const xcb_atom_t pidAtom = existingAtom(x, pidCookie);
  const xcb_atom_t stateAtom = existingAtom(x, stateCookie);
  const xcb_atom_t fullScreen = existingAtom(x, fullScreenCookie);
  if (pidAtom == XCB_ATOM_NONE || stateAtom == XCB_ATOM_NONE || fullScreen == XCB_ATOM_NONE) return false;

  const std::vector<xcb_window_t> windows = topLevelWindows(x, root, clientList);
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
