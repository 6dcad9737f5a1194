#include "system_differences.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation.hpp"

// Apple's own answers to what GNUstep does otherwise (gnustep/ has the
// reasons).
namespace platform::cocoa {

std::string runningExecutable(std::string& failure) {
  const std::string path = fileSystemPath([[NSBundle mainBundle] executablePath]);
  const std::unique_ptr<char, decltype(&std::free)> resolved(path.empty() ? nullptr : ::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) failure = path + ": " + std::strerror(path.empty() ? ENOENT : errno);
  return resolved ? std::string(resolved.get()) : std::string();
}

// The window server is every session's.
bool displayReachable() { return true; }

std::optional<std::string> whyNoDisplay() { return std::nullopt; }

// AppKit is linked.
Class appKitClass(NSString* name) { return NSClassFromString(name); }

// [NSEvent modifierFlags] asks the window server without an application.
bool connectApplication() { return true; }

// Systems before 10.10 lack the selector: older than any threshold named.
std::optional<OperatingSystemVersion> runningSystemVersion() {
  NSProcessInfo* info = [NSProcessInfo processInfo];
  if (![info respondsToSelector:@selector(operatingSystemVersion)]) return OperatingSystemVersion{10, 9, 0};
  const NSOperatingSystemVersion version = [info operatingSystemVersion];
  return OperatingSystemVersion{version.majorVersion, version.minorVersion, version.patchVersion};
}

NSData* propertyListData(const std::string& bytes) { return [NSData dataWithBytes:bytes.data() length:bytes.size()]; }

void setCriticalStyle(id alert) { [alert setAlertStyle:NSAlertStyleCritical]; }

// NSLog writes the unified system log as well as standard error.
void logToSystemLog(const std::string&) {}

}  // namespace platform::cocoa
