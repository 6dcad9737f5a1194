#pragma once

#include "launch_state.hpp"

// Chooses the Java runtime (the bundle's own, or an installed one of the
// required version), loads its libjli and resolves the launch entry into
// state.runtimePath and state.runtimeEntry. Raises the launch error when no
// usable library is found.
void loadRuntime(LaunchState& state);
