#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

// The flags of an X key-and-button state mask, given the keysyms of the keys
// that the server's modifier mapping puts on each of the eight X modifiers
// (Shift, Lock, Control, Mod1 to Mod5, in that order).
std::uint64_t modifierFlagsOfXState(unsigned state, const std::array<std::vector<unsigned long>, 8>& modifierKeySyms);

}  // namespace platform
