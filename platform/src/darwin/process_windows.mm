#include "platform/process_windows.hpp"

namespace platform {

// No window of macOS has a class to learn, and the titles of other
// processes' windows are theirs unless the user grants screen recording.
std::vector<ProcessWindow> processWindows(int /*pid*/) { return {}; }

}  // namespace platform
