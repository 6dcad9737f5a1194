#include "platform/full_screen.hpp"

#import <AppKit/AppKit.h>

namespace platform {

// Only the windows AppKit knows: a process without an application object has
// none, and asking makes no connection to the display.
bool processHasFullScreenWindow() {
  if (NSApp == nil) return false;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  bool found = false;
  NSEnumerator* windows = [[NSApp windows] objectEnumerator];
  for (NSWindow* window = [windows nextObject]; window != nil && !found; window = [windows nextObject]) {
    found = ([window styleMask] & NSWindowStyleMaskFullScreen) != 0;
  }
  [pool drain];
  return found;
}

}  // namespace platform
