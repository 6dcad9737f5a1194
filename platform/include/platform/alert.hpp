#pragma once

#include <string>

namespace platform {

// Writes the message to standard error, then, when a display is reachable and
// the toolkit loads, shows it in a modal error dialog with one OK button.
void showCriticalAlert(const std::string& message);

}  // namespace platform
