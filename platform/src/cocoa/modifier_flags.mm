#include "platform/modifier_flags.hpp"

#import <AppKit/AppKit.h>

#include "foundation.hpp"
#include "system_differences.hpp"

namespace platform {

// AppKit's masks have the header's values on both systems: the flags pass
// through, without what AppKit reports beyond the header's keys.
std::optional<std::uint64_t> currentModifierFlags() {
  if (!cocoa::displayReachable()) return std::nullopt;
  constexpr std::uint64_t kKnown = NSEventModifierFlagCapsLock | NSEventModifierFlagShift | NSEventModifierFlagControl |
                                   NSEventModifierFlagOption | NSEventModifierFlagCommand |
                                   NSEventModifierFlagNumericPad | NSEventModifierFlagHelp |
                                   NSEventModifierFlagFunction;
  const cocoa::Pool pool;
  @try {
    Class event = cocoa::appKitClass(@"NSEvent");
    if (event == nil || !cocoa::connectApplication()) return std::nullopt;
    return static_cast<std::uint64_t>([event modifierFlags]) & kKnown;
  } @catch (id) {
    return std::nullopt;
  }
}

}  // namespace platform
