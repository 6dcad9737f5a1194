#pragma once

#include "launch_state.hpp"

// Assembles the launch vector, logs it, counts the call in launchCount and
// enters the Java runtime; returns the runtime's result.
int enterRuntime(const LaunchState& state, const char* executablePath);
