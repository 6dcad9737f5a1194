// Linux desktops have no automatic window tabbing: only the switch is kept.

#include "platform/window_tabbing.hpp"

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> allowed{true};

}  // namespace

void setAllowsAutomaticWindowTabbing(bool allows) noexcept { allowed.store(allows); }

bool allowsAutomaticWindowTabbing() noexcept { return allowed.load(); }

}  // namespace platform
