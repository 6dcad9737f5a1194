/*
 * Lists the viewable top-level windows of one process, each with its class and title. Requests go
 * out in batches before their replies are read, so that many windows share a round trip: first the
 * atoms, then the owner of every listed window, then the details of the windows that match. An
 * unreachable display, or one where no client has made the _NET_WM_PID atom, gives an empty list.
 */
#include "platform/process_windows.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "xcb_windows.hpp"

// A window is the process's when its _NET_WM_PID says so, and shown when it
// is viewable; the class is the second string of WM_CLASS (ICCCM: the
// application's class, which StartupWMClass matches), the title
// _NET_WM_NAME, else WM_NAME.
namespace platform {

namespace {

// WM_CLASS holds two NUL-terminated strings, instance before class: "xterm\0XTerm\0" gives
// "XTerm". Without a first NUL there is no class; a missing second one is tolerated.
std::string windowClassOf(std::string_view classHint) {
  const auto end = classHint.find('\0');
  if (end == std::string_view::npos) return {};
  classHint.remove_prefix(end + 1);
  return std::string(classHint.substr(0, classHint.find('\0')));
}

}  // namespace

std::vector<ProcessWindow> processWindows(int pid) {
  using namespace detail;
  const auto display = connectToDisplay();
  if (!display) return {};
  xcb_connection_t* const x = display->connection.get();
  const auto pidCookie = askAtom(x, "_NET_WM_PID");
  const auto nameCookie = askAtom(x, "_NET_WM_NAME");
  const auto utf8Cookie = askAtom(x, "UTF8_STRING");
  const xcb_atom_t pidAtom = existingAtom(x, pidCookie);
  const xcb_atom_t nameAtom = existingAtom(x, nameCookie);
  const xcb_atom_t utf8 = existingAtom(x, utf8Cookie);
  if (pidAtom == XCB_ATOM_NONE) return {};
  const bool utf8Names = nameAtom != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE;

  const std::vector<xcb_window_t> windows = topLevelWindows(x, display->root);
  std::vector<xcb_get_property_cookie_t> pids;
  pids.reserve(windows.size());
  // pids[index] belongs to windows[index]; the loop below relies on the two staying parallel.
  for (const xcb_window_t window : windows) pids.push_back(askProperty(x, window, pidAtom, XCB_ATOM_CARDINAL));
  struct Asked {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_property_cookie_t classHint;
    xcb_get_property_cookie_t name;
    xcb_get_property_cookie_t oldName;
  };
  std::vector<Asked> asked;
  for (std::size_t index = 0; index < windows.size(); ++index) {
    const auto owner = items(x, pids[index], XCB_ATOM_CARDINAL);
    // A window that is gone or carries no process id yields no items and is passed over here.
    if (owner.size() != 1 || owner.front() != static_cast<std::uint32_t>(pid)) continue;
    const xcb_window_t window = windows[index];
    // Without the UTF-8 atoms, name asks for WM_NAME as well, so each entry still holds a valid
    // cookie to redeem.
    asked.push_back(
        {xcb_get_window_attributes(x, window), askProperty(x, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING),
         utf8Names ? askProperty(x, window, nameAtom, utf8) : askProperty(x, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING),
         askProperty(x, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING)});
  }
  std::vector<ProcessWindow> shown;
  for (const auto& window : asked) {
    xcb_generic_error_t* error = nullptr;
    const auto attributes = own(xcb_get_window_attributes_reply(x, window.attributes, &error));
    std::free(error);
    const std::string classHint = bytes(x, window.classHint);
    std::string title = bytes(x, window.name);
    const std::string oldTitle = bytes(x, window.oldName);
    // Tested only after all four replies are taken, so a skipped window leaves none queued on the
    // connection.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    // WM_NAME is Latin-1 text; kept only when it is ASCII, which reads the
    // same as UTF-8.
    if (title.empty() && std::all_of(oldTitle.begin(), oldTitle.end(), [](unsigned char c) { return c < 0x80; })) {
      title = oldTitle;
    }
    shown.push_back({windowClassOf(classHint), std::move(title)});
  }
  return shown;
}

}  // namespace platform
