/*
 * Runs an X server or a window manager in the background and drives the display through xdotool,
 * import and xprop, each started as a program of its own. VirtualDisplay learns its number from
 * the server over a pipe, and every later call reaches the server by the name made from it. The
 * window searches poll until a deadline; answerDialog builds on them, running the program in a
 * second thread while this one waits for the focused window and presses Return. SilentDisplay
 * starts no program and only holds a listening socket.
 */
#include "support/virtual_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <future>
#include <stdexcept>
#include <thread>

namespace test_support {

namespace fs = std::filesystem;

VirtualDisplay::VirtualDisplay() {
  const auto xvfb = findOnPath("Xvfb");
  if (!xvfb) throw std::runtime_error("Xvfb is not installed");
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  RunOptions options;
  options.arguments = {"-displayfd", std::to_string(ready[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                       "-noreset"};
  // Both ends of the pipe close on exec, so the write end has to be named here to reach the
  // server, under the number given in its arguments.
  options.passedDescriptors = {ready[1]};
  // Gone with the test, so that no server outlives a test killed at its limit.
  options.endsWithCaller = true;
  try {
    server_ = std::make_unique<Process>(*xvfb, options, "/dev/null");
  } catch (...) {
    ::close(ready[0]);
    ::close(ready[1]);
    throw;
  }
  ::close(ready[1]);
  // Xvfb writes the display number once it accepts clients.
  std::string number;
  pollfd fd{ready[0], POLLIN, 0};
  // The write end is closed on this side by now, so a server that dies early gives end of file and
  // ends the loop without the full wait. The 20 s are for each byte, not for the whole number.
  while (::poll(&fd, 1, 20000) > 0) {
    char c = 0;
    // The newline ends the number: "7" and a newline make the name ":7".
    if (::read(ready[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(ready[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  server_->signal(SIGTERM);
  server_->wait();
}

void VirtualDisplay::screenshot(const fs::path& png) const {
  RunOptions options;
  options.arguments = {"-display", name_, "-window", "root", png.string()};
  run("/usr/bin/import", options);
}

RunResult VirtualDisplay::xdotool(const std::vector<std::string>& arguments, int timeoutSeconds) const {
  RunOptions options;
  options.env["DISPLAY"] = name_;
  options.arguments = arguments;
  options.timeoutSeconds = timeoutSeconds;
  return run("/usr/bin/xdotool", options);
}

std::vector<std::string> VirtualDisplay::shownWindows(const std::string& name) const {
  const auto found = xdotool({"search", "--onlyvisible", "--name", name});
  std::vector<std::string> windows;
  if (found.status != 0) return windows;
  for (std::size_t start = 0; start < found.out.size();) {
    // The last line may lack its newline; find then gives npos, which min turns into the end of
    // the text. From "12\n34" come "12" and "34", and start ends at 6, past the size of 5.
    const std::size_t end = std::min(found.out.find('\n', start), found.out.size());
    if (end > start) windows.push_back(found.out.substr(start, end - start));
    start = end + 1;
  }
  return windows;
}

std::string VirtualDisplay::findWindow(const std::string& name, std::chrono::seconds time) const {
  const auto until = std::chrono::steady_clock::now() + time;
  // Searches at least once, even when time is zero.
  do {
    const auto shown = shownWindows(name);
    if (!shown.empty()) return shown.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  } while (std::chrono::steady_clock::now() < until);
  return "";
}

std::string VirtualDisplay::describeWindow(const std::string& window) const {
  const auto name = xdotool({"getwindowname", window});
  return window + " \"" + (name.status == 0 ? name.out.substr(0, name.out.find('\n')) : "?") + "\"";
}

std::string VirtualDisplay::focusedWindow(const std::string& name, std::chrono::seconds time,
                                          std::string& missing) const {
  const auto until = std::chrono::steady_clock::now() + time;
  std::vector<std::string> matching;
  std::string focus;
  do {
    matching = shownWindows(name);
    const auto focused = xdotool({"getwindowfocus"});
    focus = focused.status == 0 ? focused.out.substr(0, focused.out.find('\n')) : "";
    // Both answers come from the same round: the focus alone could be on another program's window,
    // and a match alone may not take keys yet.
    if (!focus.empty() && std::ranges::find(matching, focus) != matching.end()) return focus;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < until);
  std::string shown;
  for (const auto& window : shownWindows(".*")) shown += (shown.empty() ? "" : ", ") + describeWindow(window);
  // matching and focus are from the last round, which tells a window that was not there at the end
  // from one that showed without the focus; the list of shown windows is asked for afresh.
  missing = (matching.empty() ? "no shown window's name matched " + name
                              : "a window whose name matched " + name + " showed but never held the keyboard focus") +
            " within " + std::to_string(time.count()) + " s; the focus was on " +
            (focus.empty() ? std::string("no window") : describeWindow(focus)) +
            "; shown windows: " + (shown.empty() ? std::string("none") : shown);
  return "";
}

void VirtualDisplay::pressIn(const std::string& window, const std::string& keys) const {
  // With --sync xdotool returns once the window is active, so the keys that follow do not go to
  // the window that was active before.
  xdotool({"windowactivate", "--sync", window});
  xdotool({"key", "--clearmodifiers", keys});
}

VirtualDisplay::Dialog VirtualDisplay::answerDialog(const std::string& title, const std::function<RunResult()>& program,
                                                    const fs::path& screenshotFile) const {
  // A future from std::async waits for its thread when it is destroyed, so every way out of this
  // method, an exception too, lasts until program has returned. The program therefore needs a time
  // limit of its own.
  auto launched = std::async(std::launch::async, program);
  Dialog dialog;
  dialog.window = focusedWindow(title, std::chrono::seconds(30), dialog.missing);
  // A wait of zero only asks whether the program is still running. It has to come before Return is
  // pressed, which may end it.
  dialog.waitedForUser = launched.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
  if (!screenshotFile.empty()) screenshot(screenshotFile);
  if (dialog.window.empty()) {
    // Nothing to answer: the program ends by itself or at its time limit.
    dialog.program = launched.get();
    return dialog;
  }
  // The dialog holds the keyboard focus, so the key goes to it as a person's
  // would, with or without a window manager.
  const auto answer = xdotool({"key", "Return"}, 30);
  if (launched.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
    dialog.program = launched.get();
  } else {
    // The status stays at RunResult's -1, and err tells what was pressed and how xdotool fared.
    dialog.program.err = "[still running 20 s after Return, which xdotool pressed in " + describeWindow(dialog.window) +
                         " with status " + std::to_string(answer.status) + ": " + answer.err + "]";
  }
  return dialog;
}

WindowManager::WindowManager(const std::string& display, const fs::path& configHome) {
  RunOptions options;
  options.env = {{"DISPLAY", display},
                 {"XDG_CONFIG_HOME", configHome.string()},
                 {"HOME", configHome.string()},
                 {"PATH", "/usr/bin:/bin"}};
  options.arguments = {"--sm-disable"};
  options.endsWithCaller = true;
  manager_ = std::make_unique<Process>("/usr/bin/openbox", options, "/dev/null");
  RunOptions ask;
  ask.env["DISPLAY"] = display;
  ask.arguments = {"-root", "_NET_SUPPORTING_WM_CHECK"};
  // Up to 200 tries with 50 ms between them, so 10 s and the time xprop itself takes. When they
  // run out nothing is thrown and ready_ stays false, for the caller to check.
  for (int tries = 0; tries < 200; ++tries) {
    if (run("/usr/bin/xprop", ask).out.find("window id") != std::string::npos) {
      ready_ = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

WindowManager::~WindowManager() {
  manager_->signal(SIGTERM);
  manager_->wait();
}

SilentDisplay::SilentDisplay() {
  // Stops at the first number that can be bound, since name_ is then no longer empty.
  for (int number = 4000; number < 5000 && name_.empty(); ++number) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) throw std::runtime_error("socket");
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The first byte of sun_path stays zero, which on Linux makes the name abstract.
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    // An abstract name is as long as the address length says, with no closing null, so only the
    // bytes used are counted: for number 4000 the zero byte and the 20 of the path.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    // A real server's socket file at that number would be tried next.
    if (::access(path.c_str(), F_OK) != 0 && ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::listen(descriptor, 8) == 0) {
      socket_ = descriptor;
      name_ = ":" + std::to_string(number);
    } else {
      ::close(descriptor);
    }
  }
  if (name_.empty()) throw std::runtime_error("no free display number for a silent display");
}

// Closing the socket also frees its abstract name, so there is no file to remove.
SilentDisplay::~SilentDisplay() { ::close(socket_); }

}  // namespace test_support
