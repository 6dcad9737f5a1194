#pragma once

#include <string>
#include <vector>

namespace platform {

// A window of another process, as the desktop sees it.
struct ProcessWindow {
  // The class the desktop groups the window's application by and matches
  // with a desktop entry's StartupWMClass; empty when the window has none.
  std::string windowClass;
  std::string title;  // UTF-8; empty when the window has none
};

// The top-level windows that the process `pid` shows now, in the order the
// desktop lists them. None without a display that answers within a few
// seconds, or where the desktop does not say which process a window is of.
std::vector<ProcessWindow> processWindows(int pid);

}  // namespace platform
