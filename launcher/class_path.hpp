#pragma once

#include <optional>

#include "launch_state.hpp"
#include "options.hpp"
#include "platform/temporary_file.hpp"

// Refuses a bundle path with a colon and starts systemArguments with the
// native library path option.
void startSystemArguments(LaunchState& state);

// Chooses the launch mode (JNLP launcher, JAR launcher, main class or module)
// and adds the class path option. The mode's own JVM options and arguments
// follow the configured ones, which is why it takes them and puts all of
// them into the state.
void chooseLaunchMode(LaunchState& state, OptionLists options);

// A new, empty, uniquely named file in the user's temporary folder.
std::optional<platform::TemporaryFile> tmpFile();
