#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace make_bundle {

// What a freedesktop.org desktop entry says about a bundle.
struct DesktopEntry {
  std::string name;
  std::optional<std::string> comment;
  std::filesystem::path executable;           // absolute
  std::optional<std::filesystem::path> icon;  // absolute
  std::vector<std::string> mimeTypes;
  std::vector<std::string> categories;
  std::string windowClass;  // StartupWMClass
  bool terminal = false;    // the application needs a terminal
};

// The .desktop file: Exec quotes the executable by the desktop entry format's
// rules and ends with %F, so that files opened from a file manager reach the
// application as arguments. Throws InputError when a text is not UTF-8 or
// holds a control character a desktop entry cannot carry.
std::string desktopEntryText(const DesktopEntry& entry);

// The text of a desktop entry that desktopEntryText made, with
// StartupWMClass naming windowClass instead. Throws InputError as
// desktopEntryText does.
std::string withWindowClass(const std::string& text, const std::string& windowClass);

// The window class AWT gives the application's windows when the main thread
// starts its toolkit: the main class's name with '-' for '.'; StartupWMClass
// must name the class for the desktop to match windows with their entry.
std::string awtWindowClass(const std::string& mainClass);

// Whether the text can be a desktop entry's StartupWMClass: UTF-8 without
// control characters, not empty.
bool isWindowClass(const std::string& windowClass);

// ${XDG_DATA_HOME:-~/.local/share}, where the user's desktop looks for its
// data.
std::filesystem::path userDataHome();

// The base directory rules' folders of the system's data,
// ${XDG_DATA_DIRS:-/usr/local/share:/usr/share}, and of the user's and the
// system's configuration, ${XDG_CONFIG_HOME:-~/.config} and
// ${XDG_CONFIG_DIRS:-/etc/xdg}; relative paths left out, as the rules say.
std::vector<std::filesystem::path> systemDataFolders();
std::filesystem::path userConfigHome();
std::vector<std::filesystem::path> systemConfigFolders();

// Where the user's desktop looks for the entry:
// ${XDG_DATA_HOME:-~/.local/share}/applications/IDENTIFIER.desktop.
std::filesystem::path installedEntryPath(const std::string& identifier);

}  // namespace make_bundle
