#pragma once

namespace platform {

// The application-wide switch of automatic window tabbing. Where the system
// has no such feature, the layer only keeps the setting and reports it.
// On until switched off.
void setAllowsAutomaticWindowTabbing(bool allows) noexcept;
bool allowsAutomaticWindowTabbing() noexcept;

}  // namespace platform
