#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launch_state.hpp"

// The runtime entry's command line for one launch, with every text its own
// and the placeholders expanded.
struct LaunchVector {
  std::vector<std::string> entries;  // entry 0 is the executable path
  // Where the configured options stand, for the log: the JVM options first,
  // the default options right after them.
  std::size_t firstOption = 0;
  std::size_t optionCount = 0;
  std::size_t defaultOptionCount = 0;
  // The runtime's one application class path entry: the deploy jar in JNLP
  // mode.
  std::optional<std::string> applicationClassPath;

  bool operator==(const LaunchVector&) const = default;
};

// In this order: the executable path, systemArguments, jvmOptions (both
// placeholders), defaultOptions ("$APP_ROOT"), "-m" or "-jar" where the mode
// asks for it, the main target, jvmArguments ("$APP_ROOT"), the program
// arguments.
LaunchVector buildLaunchVector(const LaunchState& state, std::string_view executablePath);

// Builds and logs the vector, counts the call in launchCount and enters the
// Java runtime; returns the runtime's result.
int enterRuntime(const LaunchState& state, const char* executablePath);
