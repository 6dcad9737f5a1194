#include "platform/alert.hpp"

#import <AppKit/AppKit.h>

#include <algorithm>
#include <cstdio>

#include "foundation.hpp"
#include "system_differences.hpp"
#include "text/alert_text.hpp"
#include "text/utf_conversion.hpp"

namespace platform {
namespace {

void runAlert(const std::string& message) {
  id application = [cocoa::appKitClass(@"NSApplication") sharedApplication];
  id alert = [[[cocoa::appKitClass(@"NSAlert") alloc] init] autorelease];
  if (application == nil || alert == nil) return;
  [application finishLaunching];
  cocoa::setCriticalStyle(alert);
  NSString* name = [[NSProcessInfo processInfo] processName];
  [alert setMessageText:[name length] > 0 ? name : @"Error"];
  [alert setInformativeText:cocoa::toNSString(detail::alertDialogText(message))];
  [alert addButtonWithTitle:@"OK"];
  [application activateIgnoringOtherApps:YES];
  [alert runModal];
}

}  // namespace

void showCriticalAlert(const std::string& message) {
  const std::string line = message + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  if (!cocoa::displayReachable()) return;
  const cocoa::Pool pool;
  // The reason is on standard error already; a display that fails the
  // dialog leaves it there.
  @try {
    runAlert(message);
  } @catch (id) {
  }
}

}  // namespace platform
