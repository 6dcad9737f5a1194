#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the questions about other clients' windows share. They go through an
// XCB connection of our own: XCB hands each request's error to its caller,
// while Xlib hands it to the process-wide error handler, whose default ends
// the process. Other clients destroy their windows whenever they like, so a
// window listed a moment ago may be gone; its properties then read as none.
namespace platform::detail {

struct ConnectionCloser {
  void operator()(xcb_connection_t* connection) const noexcept { xcb_disconnect(connection); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> own(Reply* reply) {
  return Owned<Reply>(reply, &std::free);
}

// A connection to the display DISPLAY names and its screen's root window;
// nothing when the display is unreachable or refuses us.
struct DisplayConnection {
  XcbConnection connection;
  xcb_window_t root = XCB_WINDOW_NONE;
};
std::optional<DisplayConnection> connectToDisplay();

xcb_intern_atom_cookie_t askAtom(xcb_connection_t* connection, std::string_view name);

// An atom that some client has made; none when nobody has, for then it
// cannot be on any window.
xcb_atom_t existingAtom(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie);

xcb_get_property_cookie_t askProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                      xcb_atom_t type);

// The items of a 32-bit property; none for a window that is gone.
std::vector<std::uint32_t> items(xcb_connection_t* connection, xcb_get_property_cookie_t cookie, xcb_atom_t type);

// The bytes of an 8-bit property; none for a window that is gone.
std::string bytes(xcb_connection_t* connection, xcb_get_property_cookie_t cookie);

// The window manager's list of managed top-level windows; without a window
// manager, the root's children.
std::vector<xcb_window_t> topLevelWindows(xcb_connection_t* connection, xcb_window_t root);

}  // namespace platform::detail
