#pragma once

#include "launch_state.hpp"

// Appends the generated system properties to systemArguments: the standard
// folders, the user's home, the sandbox and dark-mode states and, when a
// display answers, the modifier keys held at launch.
void addSystemProperties(LaunchState& state);
