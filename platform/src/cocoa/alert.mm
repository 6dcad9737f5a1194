#include "platform/alert.hpp"

#import <AppKit/AppKit.h>

#include <algorithm>
#include <cstdio>

#include "foundation.hpp"
#include "system_differences.hpp"
#include "utf_conversion.hpp"

namespace platform {
namespace {

// A dialog must fit on a screen: a window taller than the display can take
// would leave the launch waiting for a dialog no one can see.
constexpr std::size_t kMaxDialogBytes = 2000;
constexpr std::size_t kMaxDialogLines = 20;

// The message cut to what a dialog can show, never inside a character, with
// an ellipsis where it was cut.
std::string dialogText(const std::string& message) {
  std::size_t end = std::min(message.size(), kMaxDialogBytes);
  std::size_t lines = 1;
  for (std::size_t i = 0; i < end; ++i) {
    if (message[i] == '\n' && ++lines > kMaxDialogLines) end = i;
  }
  if (end == message.size()) return message;
  while (end > 0 && detail::isContinuation(static_cast<unsigned char>(message[end]))) --end;
  return message.substr(0, end) + "\u2026";
}

void runAlert(const std::string& message) {
  id application = [cocoa::appKitClass(@"NSApplication") sharedApplication];
  id alert = [[[cocoa::appKitClass(@"NSAlert") alloc] init] autorelease];
  if (application == nil || alert == nil) return;
  [application finishLaunching];
  cocoa::setCriticalStyle(alert);
  NSString* name = [[NSProcessInfo processInfo] processName];
  [alert setMessageText:[name length] > 0 ? name : @"Error"];
  [alert setInformativeText:cocoa::toNSString(dialogText(message))];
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
