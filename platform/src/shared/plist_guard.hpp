#pragma once

#include <string_view>

namespace platform::detail {

// Whether a property list, XML or binary, stays within the nesting depth and
// number of values that any real one keeps to, checked without parsing it:
// parsers recurse once a level and some take time quadratic in a
// dictionary's size, so a hostile file could exhaust the stack or the
// processor. Also refuses a NUL byte in a text, which XML allows nowhere.
bool plistWithinLimits(std::string_view bytes);

}  // namespace platform::detail
