#include "system_differences.hpp"

#include <dlfcn.h>
#include <syslog.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "foundation.hpp"

#include "x_display.hpp"

namespace platform::cocoa {

// GNUstep's NSBundle asserts where the kernel cannot tell the executable, and
// its strings cannot hold a path that is not UTF-8: the kernel's own answer.
std::string runningExecutable(std::string& failure) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath("/proc/self/exe", nullptr), &std::free);
  if (!resolved) failure = std::string("/proc/self/exe: ") + std::strerror(errno);
  return resolved ? std::string(resolved.get()) : std::string();
}

// The launcher links Foundation alone: GNUstep's AppKit brings the X11 and
// image libraries with it, which a launch without a dialog never needs.
Class appKitClass(NSString* name) {
  static const bool loaded = ::dlopen(GNUSTEP_GUI_LIBRARY, RTLD_NOW | RTLD_GLOBAL) != nullptr;
  return loaded ? NSClassFromString(name) : nil;
}

// gnustep-back speaks X11, and Xlib waits for ever on a server that takes
// the connection and never answers: the probe goes first.
bool displayReachable() { return environmentValue("DISPLAY").has_value() && !detail::unreachableDisplay().has_value(); }

// The file panel asks the same probe, for its reason.
std::optional<std::string> whyNoDisplay() { return detail::unreachableDisplay(); }

// GNUstep asks the display server for the modifier keys, which it connects
// to with the shared application.
bool connectApplication() { return [appKitClass(@"NSApplication") sharedApplication] != nil; }

// GNUstep reports the Linux kernel's version, which the design's macOS
// thresholds do not name: the layer stands in for a current system.
std::optional<OperatingSystemVersion> runningSystemVersion() { return std::nullopt; }

// GNUstep reads a document as XML only after an XML declaration, where
// Apple's parser also takes one that starts with the plist element.
NSData* propertyListData(const std::string& bytes) {
  const std::size_t start = bytes.find_first_not_of(" \t\r\n");
  const bool undeclaredXml =
      start != std::string::npos && bytes.compare(start, 1, "<") == 0 && bytes.compare(start, 5, "<?xml") != 0;
  const std::string declared = undeclaredXml ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + bytes : bytes;
  return [NSData dataWithBytes:declared.data() length:declared.size()];
}

// GNUstep keeps the style's name from before 10.12.
void setCriticalStyle(id alert) { [alert setAlertStyle:NSCriticalAlertStyle]; }

// GNUstep's NSLog writes standard error only.
void logToSystemLog(const std::string& message) {
  static std::once_flag opened;
  // The identity must outlive the log: the process name stays for its life.
  static const std::string identity = toStdString([[NSProcessInfo processInfo] processName]);
  std::call_once(opened, [] { ::openlog(identity.c_str(), LOG_PID, LOG_USER); });
  ::syslog(LOG_NOTICE, "%s", message.c_str());
}

}  // namespace platform::cocoa
