#pragma once

#include "launch_state.hpp"

// programArguments from the launcher's arguments after the program path; the
// strings are shared, not copied. With IgnorePSN true, process serial
// numbers ("-psn_0_4711") are left out.
void prepareProgramArguments(LaunchState& state, int argc, char** argv);
