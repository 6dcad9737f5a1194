/*
 * Tells whether this process has a full-screen window by asking the X server. It opens a
 * connection of its own for each call, looks up the atoms, walks the top-level windows and reads
 * the process id and state list of each. Everything is read through one property helper that
 * answers failure with an empty list, so an unreadable window simply does not match.
 */
#include "platform/full_screen.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <memory>
#include <vector>

// Full screen is EWMH's _NET_WM_STATE_FULLSCREEN on a window whose
// _NET_WM_PID is this process.
namespace platform {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const noexcept { XCloseDisplay(display); }
};

struct XFreeDeleter {
  void operator()(void* data) const noexcept { XFree(data); }
};

// The items of a 32-bit property (longs, as Xlib hands them out).
template <typename Item>
std::vector<Item> property(Display* display, Window window, Atom name, Atom type) {
  // The request is counted in 32-bit units, so at most 4096 items are read and any beyond are left
  // out.
  constexpr long kMaximumItems = 4096;
  Atom actualType = None;
  int actualFormat = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* raw = nullptr;
  if (XGetWindowProperty(display, window, name, 0, kMaximumItems, False, type, &actualType, &actualFormat, &count,
                         &remaining, &raw) != Success) {
    return {};
  }
  const std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
  // When the property is absent or has another type, the call still succeeds, so the returned type
  // and format must be checked before the data is used.
  if (data == nullptr || actualType != type || actualFormat != 32) return {};
  // Xlib stores each 32-bit item in an unsigned long, 8 bytes on 64-bit Linux; reading the data as
  // 32-bit integers would split the items.
  const auto* items = reinterpret_cast<const unsigned long*>(data.get());
  return std::vector<Item>(items, items + count);
}

// The window manager's list of managed top-level windows; without a window
// manager, the root's children.
std::vector<Window> topLevelWindows(Display* display, Window root) {
  const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", True);
  if (clientList != None) {
    auto windows = property<Window>(display, root, clientList, XA_WINDOW);
    // An empty or unreadable list falls through to the root's children.
    if (!windows.empty()) return windows;
  }
  Window rootReturn = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) == 0) return {};
  // Xlib allocated the array, so XFree releases it once the vector has its copy.
  const std::unique_ptr<Window, XFreeDeleter> owned(children);
  return std::vector<Window>(children, children + count);
}

}  // namespace

bool processHasFullScreenWindow() {
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return false;
  // Atoms nobody has made yet cannot be on any window.
  const Atom pidAtom = XInternAtom(display.get(), "_NET_WM_PID", True);
  const Atom stateAtom = XInternAtom(display.get(), "_NET_WM_STATE", True);
  const Atom fullScreen = XInternAtom(display.get(), "_NET_WM_STATE_FULLSCREEN", True);
  if (pidAtom == None || stateAtom == None || fullScreen == None) return false;
  const auto self = static_cast<unsigned long>(::getpid());
  for (const Window window : topLevelWindows(display.get(), DefaultRootWindow(display.get()))) {
    const auto pid = property<unsigned long>(display.get(), window, pidAtom, XA_CARDINAL);
    // Windows that do not state exactly one process id are passed over, as are those of other
    // processes.
    if (pid.size() != 1 || pid.front() != self) continue;
    for (const Atom state : property<Atom>(display.get(), window, stateAtom, XA_ATOM)) {
      if (state == fullScreen) return true;
    }
  }
  return false;
}

}  // namespace platform
