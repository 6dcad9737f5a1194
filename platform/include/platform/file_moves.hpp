#pragma once

#include <string>

namespace platform {

// Renames from to to in one step unless to exists. Returns 0, or the
// system's error number: EEXIST when to exists.
int renameWithoutReplacing(const std::string& from, const std::string& to);

// Swaps what the two paths name in one step, each kept whole, folders too.
// Returns 0, or the system's error number.
int exchangePaths(const std::string& first, const std::string& second);

}  // namespace platform
