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
  // The theme's variant whatever the desktop prefers; none keeps the
  // desktop's.
  std::optional<Appearance> appearance;
  // Asked about each listed entry that is not a folder and about the path the
  // user confirms: false hides the entry and refuses the path, so a refused
  // file is never returned. Empty: everything is offered. Called on the thread
  // that runs GTK's default main context, normally the panel's own.
  std::function<bool(const std::string& path)> shouldEnable;
};

// Shows GTK 3's file chooser, modal, on the calling thread, and returns once
// it closes: the chosen path, or nothing when the user cancelled. The calling
// thread runs GTK's default main context only while the panel is open, inside
// GTK's global lock (the one Java's AWT takes for its GTK calls). Raises
// platform::Exception when GTK cannot start, as without a display. An
// exception that shouldEnable raises closes the panel and is raised again
// here, once GTK's frames are left.
std::optional<std::string> runFilePanel(const FilePanelOptions& options);

}  // namespace platform
