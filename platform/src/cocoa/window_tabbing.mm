#include "platform/window_tabbing.hpp"

#import <AppKit/AppKit.h>

#include <atomic>

namespace platform {
namespace {

// Where NSWindow has no such switch (GNUstep, macOS before 10.12), the layer
// keeps it itself.
std::atomic<bool> keptSwitch{true};

using Setter = void (*)(id, SEL, BOOL);
using Getter = BOOL (*)(id, SEL);

// An IMP called as what it is; through a function type without parameters,
// as compilers take such casts without a warning.
template <typename Function>
Function implementation(SEL selector) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>([NSWindow methodForSelector:selector]));
}

}  // namespace

void setAllowsAutomaticWindowTabbing(bool allows) noexcept {
  SEL selector = @selector(setAllowsAutomaticWindowTabbing:);
  if ([NSWindow respondsToSelector:selector]) {
    implementation<Setter>(selector)([NSWindow class], selector, allows ? YES : NO);
  } else {
    keptSwitch.store(allows);
  }
}

bool allowsAutomaticWindowTabbing() noexcept {
  SEL selector = @selector(allowsAutomaticWindowTabbing);
  if ([NSWindow respondsToSelector:selector]) {
    return implementation<Getter>(selector)([NSWindow class], selector) != NO;
  }
  return keptSwitch.load();
}

}  // namespace platform
