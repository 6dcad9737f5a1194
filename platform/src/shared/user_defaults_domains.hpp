#pragma once

namespace platform::detail {

// Whether the desktop prefers a dark appearance, which "AppleInterfaceStyle"
// answers when no domain of the user's defaults has it. The system's layer
// answers.
bool desktopPrefersDarkTheme();

}  // namespace platform::detail
