#pragma once

#include "launch_count.hpp"

// Runs the whole launch sequence; returns the runtime entry's result, or 0
// after a successful privileged relaunch. Raises platform::Exception.
int launch(const char* executablePath, int argc, char** argv);
