// What the bundle tool's tests share: the tool started in the background,
// the newer JDK that makes AOT caches, stand-ins, the programs left running,
// the desktop entries' keys and a desktop's windows.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support.hpp"

namespace e2e {

// The tool started in the background with its output in a file, the
// signals' default actions whatever the test runner had set, and the
// environment changed as env says (nullopt removes). Killed when it goes.
class Started {
 public:
  Started(const std::vector<std::string>& arguments, const std::filesystem::path& log,
          const std::map<std::string, std::optional<std::string>>& env);
  ~Started();
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  // Not yet reaped, so the process ID is still the tool's.
  void signal(int signal) const;

  // The exit status, or 128 + the signal that ended it; -1 when it did not
  // end within a minute.
  int wait();

  [[nodiscard]] std::string output() const;

 private:
  std::filesystem::path log_;
  pid_t pid_ = -1;
};

// The newest installed JDK of Java 24 or later, which makes an AOT cache.
std::optional<std::filesystem::path> aotCacheJdk();

// The names of what a folder holds, hidden entries included, sorted;
// nothing when it is missing.
std::vector<std::string> entries(const std::filesystem::path& folder);

// Writes the bytes to the file, making its folders.
void writeBytes(const std::filesystem::path& file, const std::string& bytes);

// A JDK in folder whose jdeps answers java.base and whose jlink writes into its output folder until it is
// stopped (or for a minute at most), recreating the folder should it vanish:
// a jlink left running would show. Its jimage and jdeps know java.base only.
std::filesystem::path standInJdk(const std::filesystem::path& folder);

// The running programs whose command line names the folder, by process ID.
std::map<pid_t, std::string> programsNaming(const std::filesystem::path& folder);

// The keys of a desktop entry with their values, the escapes of string
// values (\s, \n, \t, \r, \\) undone.
std::map<std::string, std::string> desktopEntryKeys(const std::filesystem::path& file);

// desktop-file-validate's complaints about the file; empty when it is valid.
std::string validationErrors(const std::filesystem::path& entry);

// A PNG image of one colour, of that size, as icons are.
std::string pngImage(std::uint32_t width, std::uint32_t height);

// lintian's errors and warnings about the package, one a line, and its exit
// status in a line "status N" when it is not 0; empty for a package it finds
// no fault in.
std::string lintianFaults(const std::filesystem::path& deb);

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
  pid_t pid_ = -1;
  bool ready_ = false;
};

// xdotool with these arguments on the display, given ten seconds.
RunResult xdotool(const std::string& display, const std::vector<std::string>& arguments);

// The first window whose name matches, once there is one; empty when none
// came in time. Asked again and again: xdotool's search ends in an error
// when a window it looks at goes meanwhile, as a splash screen does.
std::string findWindow(const std::string& display, const std::string& name, std::chrono::seconds time);

}  // namespace e2e
