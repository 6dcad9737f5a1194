#pragma once

#include "launch_state.hpp"

// Fills jvmOptions, defaultOptions (with the user's overrides) and
// jvmArguments from the bundle's configuration.
void readOptionSources(LaunchState& state);
