#pragma once

#include <string>
#include <vector>

namespace platform {

// The calling thread's native call stack, one line per frame, innermost first
// (NSThread's callStackSymbols).
std::vector<std::string> callStackSymbols();

// What "%@" shows for a list of strings: one quoted element per line between
// parentheses, as the platform describes an array.
std::string arrayDescription(const std::vector<std::string>& elements);

}  // namespace platform
