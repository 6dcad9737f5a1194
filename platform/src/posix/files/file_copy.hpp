#pragma once

namespace platform::detail {

// Moves the rest of in's bytes to out, the system's fastest way. Returns 0,
// or the system's error number.
int copyBytes(int in, int out);

}  // namespace platform::detail
