#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "x11_modifiers.hpp"

namespace {

TEST(ModifierFlagsOfXState, OptionAndCommandFollowTheModifierMapping) {
  constexpr unsigned long kAltL = 0xffe9;
  constexpr unsigned long kMetaL = 0xffe7;
  constexpr unsigned long kSuperL = 0xffeb;
  constexpr unsigned long kHyperL = 0xffed;
  constexpr unsigned long kNumLock = 0xff7f;
  constexpr unsigned long kLevel3Shift = 0xfe03;
  // Alt on Mod3, Super on Mod5, AltGr on Mod4: the usual Mod1 and Mod4
  // carry nothing of Option and Command here.
  const std::array<std::vector<unsigned long>, 8> moved = {
      {{}, {}, {}, {}, {kNumLock}, {kAltL, kMetaL}, {kLevel3Shift}, {kSuperL, kHyperL}}};
  struct Case {
    unsigned state;
    std::uint64_t flags;
  };
  const Case cases[] = {
      {0x0, 0},
      {0x1, 0x20000},          // Shift
      {0x2, 0x10000},          // Lock
      {0x4, 0x40000},          // Control
      {0x8, 0},                // Mod1, empty here
      {0x10, 0},               // Mod2, Num Lock
      {0x20, 0x80000},         // Mod3, Alt
      {0x40, 0},               // Mod4, AltGr
      {0x80, 0x100000},        // Mod5, Super
      {0x100 | 0x1, 0x20000},  // a mouse button is no modifier
      {0xff, 0x10000 | 0x20000 | 0x40000 | 0x80000 | 0x100000},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::modifierFlagsOfXState(c.state, moved), c.flags) << c.state;

  const std::array<std::vector<unsigned long>, 8> metaOnMod4 = {{{}, {}, {}, {kAltL}, {}, {}, {kMetaL, kSuperL}, {}}};
  EXPECT_EQ(platform::modifierFlagsOfXState(0x40, metaOnMod4), 0x80000U | 0x100000U);
}

}  // namespace
