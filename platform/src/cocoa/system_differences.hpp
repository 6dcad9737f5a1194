#pragma once

#import <AppKit/AppKit.h>

#include <optional>
#include <string>

#include "platform/system_version.hpp"

// Where GNUstep differs from Apple's Foundation and AppKit: each system's
// layer (gnustep/, darwin/) defines these, with its reasons.
namespace platform::cocoa {

// The running executable's real path; empty, with why in failure, when the
// system cannot tell.
std::string runningExecutable(std::string& failure);
// Whether AppKit can reach a display without waiting for ever.
bool displayReachable();
// Why AppKit cannot reach a display without waiting for ever; nothing when
// it can.
std::optional<std::string> whyNoDisplay();
// AppKit's class of that name, loading AppKit first where the launcher does
// not link it; nil when it cannot be loaded.
Class appKitClass(NSString* name);
// Makes AppKit's connection to the display, which [NSEvent modifierFlags]
// needs on GNUstep; false when there is none.
bool connectApplication();
// The running system's version as the design's thresholds name it; nothing
// when the system has no such version.
std::optional<OperatingSystemVersion> runningSystemVersion();
// The critical style, which the two name differently.
void setCriticalStyle(id alert);
// The bytes of a property list as Foundation's parser takes them.
NSData* propertyListData(const std::string& bytes);
// Hands a line to the system log where NSLog does not.
void logToSystemLog(const std::string& message);

}  // namespace platform::cocoa
