#pragma once

#include <string>

namespace platform::detail {

// An XDG base directory: the variable when it holds an absolute path (the
// base directory rules say relative ones are to be ignored), else the
// fallback below the home folder.
std::string xdgBaseDirectory(const char* variable, const char* fallback);

}  // namespace platform::detail
