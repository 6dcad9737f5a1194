#pragma once

#include "launch_state.hpp"

// Leaves out the JVM options that read a start-up archive the runtime must
// not read: one that no longer matches make-bundle's record of it (damaged,
// replaced, or made from jars that have changed since), and any archive
// option that names a folder, FIFO or device. A damaged archive can crash
// the runtime and a FIFO would stall it; without the options the
// application starts as usual, only without the archive's head start.
void checkStartupArchive(LaunchState& state);
