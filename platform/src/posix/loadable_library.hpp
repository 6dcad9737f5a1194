#pragma once

#include <string>

namespace platform::detail {

// Whether the file at path may be handed to the loader: a whole shared object
// of the running program's architecture. The system's layer answers, where
// its loader would fault on a bad file rather than refuse it.
bool isLoadableLibrary(const std::string& path);

}  // namespace platform::detail
