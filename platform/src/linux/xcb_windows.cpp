#include "xcb_windows.hpp"

#include <mutex>
#include <span>

#include "x_display.hpp"

namespace platform::detail {

namespace {

// Connecting finds the X authority file through libXau, which keeps its name
// in one buffer for the whole process and frees and makes it again whenever
// it finds it too small: two Java threads connecting at once wrote into freed
// memory (AddressSanitizer caught it under FullScreenChurnTest). Connections
// are made one at a time; what follows on each is the caller's own.
XcbConnection connectOneAtATime(int& screenNumber) {
  static std::mutex connecting;
  const std::lock_guard lock(connecting);
  return XcbConnection(xcb_connect(nullptr, &screenNumber));
}

}  // namespace

std::optional<DisplayConnection> connectToDisplay() {
  // XCB would wait for ever for a server that does not answer.
  if (unreachableDisplay()) return std::nullopt;
  int screenNumber = 0;
  XcbConnection connection = connectOneAtATime(screenNumber);
  if (xcb_connection_has_error(connection.get()) != 0) return std::nullopt;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
  for (int index = 0; index < screenNumber && screens.rem > 0; ++index) xcb_screen_next(&screens);
  if (screens.rem == 0) return std::nullopt;
  const xcb_window_t root = screens.data->root;
  return DisplayConnection{std::move(connection), root};
}

xcb_intern_atom_cookie_t askAtom(xcb_connection_t* connection, std::string_view name) {
  return xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data());
}

xcb_atom_t existingAtom(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
  const auto reply = own(xcb_intern_atom_reply(connection, cookie, nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                      xcb_atom_t type) {
  constexpr std::uint32_t kMaximumItems = 4096;
  return xcb_get_property(connection, 0, window, name, type, 0, kMaximumItems);
}

std::vector<std::uint32_t> items(xcb_connection_t* connection, xcb_get_property_cookie_t cookie, xcb_atom_t type) {
  xcb_generic_error_t* error = nullptr;
  const auto reply = own(xcb_get_property_reply(connection, cookie, &error));
  std::free(error);
  if (!reply || reply->type != type || reply->format != 32) return {};
  const std::span values(static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(std::uint32_t));
  return {values.begin(), values.end()};
}

std::string bytes(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
  xcb_generic_error_t* error = nullptr;
  const auto reply = own(xcb_get_property_reply(connection, cookie, &error));
  std::free(error);
  if (!reply || reply->format != 8) return {};
  return {static_cast<const char*>(xcb_get_property_value(reply.get())),
          static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

std::vector<xcb_window_t> topLevelWindows(xcb_connection_t* connection, xcb_window_t root) {
  const xcb_atom_t clientList = existingAtom(connection, askAtom(connection, "_NET_CLIENT_LIST"));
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

}  // namespace platform::detail
