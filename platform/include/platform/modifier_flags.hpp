#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// The platform's modifier flags, with their values.
enum ModifierFlags : std::uint64_t {
  NSEventModifierFlagCapsLock = 0x10000,
  NSEventModifierFlagShift = 0x20000,
  NSEventModifierFlagControl = 0x40000,
  NSEventModifierFlagOption = 0x80000,
  NSEventModifierFlagCommand = 0x100000,
  NSEventModifierFlagNumericPad = 0x200000,
  NSEventModifierFlagHelp = 0x400000,
  NSEventModifierFlagFunction = 0x800000,
  NSEventModifierFlagDeviceIndependentFlagsMask = 0xffff0000,
};

// The modifier keys held now (Caps Lock when it is on). Nothing without a
// display.
std::optional<std::uint64_t> currentModifierFlags();

}  // namespace platform
