#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// What an open or save panel shows. Texts and paths are UTF-8, the encoding
// of file names here.
struct FilePanelOptions {
  enum class Kind { open, save };
  enum class Appearance { light, dark };

  Kind kind = Kind::open;
  // Open panel: only folders can be chosen; otherwise only files.
  bool chooseDirectories = false;
  // Open panel: the user can make new folders.
  bool canCreateDirectories = false;
  // A file: URL of the folder to open in. A text that is not such a URL, or a
  // folder that does not exist, leaves the panel in its usual place.
  std::optional<std::string> directoryURL;
  // Save panel: the initial text of the name field.
  std::optional<std::string> nameFieldStringValue;
  // The application the panel belongs to: the panel's title and the first
  // part of its window class (the names by which desktops tell whose window
  // it is). Nothing leaves both as the toolkit makes them, after the
  // program's file name.
  std::optional<std::string> applicationName;
  // The second part of the window class, the one desktops match with an
  // application's windows and desktop entry; nothing: applicationName.
  std::optional<std::string> windowClass;
  // The theme's variant whatever the desktop prefers; none keeps the
  // desktop's.
  std::optional<Appearance> appearance;
  // Asked about each listed entry that is not a folder and about the path the
  // user confirms: false hides the entry and refuses the path, so a refused
  // file is never returned. Empty: everything is offered. Called on the thread
  // that runs the toolkit's main event loop, normally the panel's own.
  std::function<bool(const std::string& path)> shouldEnable;
  // Told what the user chose (nothing for a cancel) once the panel is
  // answered and off the screen, before it is destroyed, which takes a
  // while; shouldEnable is never called after it. Not called when the panel
  // fails.
  std::function<void(const std::optional<std::string>& chosen)> answered;
  // Told once the toolkit the panel needs has started, before the panel is
  // made; not called when it cannot start. Until then another thread must not
  // start a toolkit on the same display: while GTK opens its display it
  // holds the X server, and waits for Xlib's process-wide lock, which AWT
  // holds while it connects to that same server.
  std::function<void()> started;
};

// Why no panel can be shown: no display is set, none is there, it does not
// answer within a few seconds, or the toolkit is not installed. Nothing when
// a panel can be shown. Never blocks longer than that bound, where starting
// the toolkit on a display that does not answer would wait for ever; so it
// goes first.
std::optional<std::string> whyNoFilePanel();

// Shows the toolkit's file chooser, modal, on the calling thread, and returns
// once it closes: the chosen path, or nothing when the user cancelled. The
// calling thread runs the toolkit's main event loop only while the panel is
// open, inside the toolkit's global lock (the one Java's AWT takes for its
// calls into the same toolkit). Raises platform::Exception when the toolkit
// is missing or cannot start, as without a display. An exception that shouldEnable raises
// closes the panel and is raised again here, once the toolkit's frames are
// left.
std::optional<std::string> runFilePanel(const FilePanelOptions& options);

}  // namespace platform
