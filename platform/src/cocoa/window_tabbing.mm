#include "platform/window_tabbing.hpp"

#import <Foundation/Foundation.h>

#include <atomic>

namespace platform {
namespace {

// Where NSWindow has no such switch (GNUstep, macOS before 10.12), or AppKit
// is not loaded, the layer keeps it itself.
std::atomic<bool> keptSwitch{true};

using Setter = void (*)(id, SEL, BOOL);
using Getter = BOOL (*)(id, SEL);

// An IMP called as what it is; through a function type without parameters,
// as compilers take such casts without a warning.
template <typename Function>
Function implementation(Class window, SEL selector) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>([window methodForSelector:selector]));
}

// AppKit's window class, when the process has loaded AppKit.
Class windowClass() { return NSClassFromString(@"NSWindow"); }

}  // namespace

void setAllowsAutomaticWindowTabbing(bool allows) noexcept {
  SEL selector = @selector(setAllowsAutomaticWindowTabbing:);
  Class window = windowClass();
  if (window != nil && [window respondsToSelector:selector]) {
    implementation<Setter>(window, selector)(window, selector, allows ? YES : NO);
  } else {
    keptSwitch.store(allows);
  }
}

bool allowsAutomaticWindowTabbing() noexcept {
  SEL selector = @selector(allowsAutomaticWindowTabbing);
  Class window = windowClass();
  if (window != nil && [window respondsToSelector:selector]) {
    return implementation<Getter>(window, selector)(window, selector) != NO;
  }
  return keptSwitch.load();
}

}  // namespace platform
