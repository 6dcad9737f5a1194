#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace test_support {

// A virtual X server (Xvfb) on a free display number, for tests that need a
// display. It keeps its state (held keys included) when its last client
// leaves.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  [[nodiscard]] const std::string& name() const { return name_; }  // ":N"

  // Saves the whole screen as a PNG.
  void screenshot(const std::filesystem::path& png) const;

  // xdotool with these arguments on the display (key presses, typing,
  // searches), given ten seconds unless told.
  RunResult xdotool(const std::vector<std::string>& arguments, int timeoutSeconds = 10) const;

  // The first window whose name matches, once there is one; empty when none
  // came in time. Asked again and again: xdotool's search ends in an error
  // when a window it looks at goes meanwhile, as a splash screen does.
  [[nodiscard]] std::string findWindow(const std::string& name, std::chrono::seconds time) const;

  // Activates the window and presses the keys in it, modifiers held by
  // anyone else released meanwhile.
  void pressIn(const std::string& window, const std::string& keys) const;

  // What answering a program's dialog with Return saw.
  struct Dialog {
    std::string window;          // the dialog's window; empty when none came
    std::string missing;         // why, when none came
    bool waitedForUser = false;  // the program had not ended when its window showed
    // The program's result; status -1 when it did not end within 20 s of
    // the answer.
    RunResult program;
  };
  // Runs the program in the background, waits up to 30 s for its dialog (the
  // focusedWindow whose name matches title), saves the screen to screenshot
  // (unless empty), presses Return in the dialog, and waits for the program.
  // Without a dialog it presses nothing and waits for the program to end.
  Dialog answerDialog(const std::string& title, const std::function<RunResult()>& program,
                      const std::filesystem::path& screenshot = {}) const;

 private:
  // The shown windows whose names match, none when xdotool's search fails.
  [[nodiscard]] std::vector<std::string> shownWindows(const std::string& name) const;
  // The shown window whose name matches and that holds the keyboard focus,
  // once there is one: a dialog ready for its keys, not merely mapped, nor
  // another window of its program such as GNUstep's application icon, which
  // shows first. Empty when none came in time, and then missing says what
  // the display showed instead.
  [[nodiscard]] std::string focusedWindow(const std::string& name, std::chrono::seconds time,
                                          std::string& missing) const;
  // The window's ID and name, for messages.
  [[nodiscard]] std::string describeWindow(const std::string& window) const;

  std::unique_ptr<Process> server_;
  std::string name_;
};

// openbox on the display: it activates windows and closes them on Alt+F4,
// as a desktop does. Its configuration goes to configHome.
class WindowManager {
 public:
  WindowManager(const std::string& display, const std::filesystem::path& configHome);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  [[nodiscard]] bool ready() const { return ready_; }

 private:
  std::unique_ptr<Process> manager_;
  bool ready_ = false;
};

// An X display that takes connections and never answers: an abstract UNIX
// socket at a free display number, listening and never accepting, so nothing
// lands in /tmp.
class SilentDisplay {
 public:
  SilentDisplay();
  ~SilentDisplay();
  SilentDisplay(const SilentDisplay&) = delete;
  SilentDisplay& operator=(const SilentDisplay&) = delete;
  [[nodiscard]] const std::string& name() const { return name_; }  // ":N"

 private:
  int socket_ = -1;
  std::string name_;
};

}  // namespace test_support
