#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "launch_state.hpp"
#include "platform/standard_folders.hpp"

// Appends the generated system properties to systemArguments: the standard
// folders, the user's home, the sandbox and dark-mode states and, when a
// display answers, the modifier keys held at launch.
void addSystemProperties(LaunchState& state);

// Appends "-D<name>=<path>" for the first folder of the search and returns
// that folder; adds and returns nothing when the search finds none.
std::optional<std::string> addDirectoryToSystemArguments(platform::SearchPathDirectory directory,
                                                         platform::SearchPathDomainMask domainMask,
                                                         const std::string& name,
                                                         std::vector<std::string>& systemArguments);

// Appends "-D<name>=true" when flags has a bit of mask, else "-D<name>=false".
void addModifierFlagToSystemArguments(std::uint64_t mask, const std::string& name, std::uint64_t flags,
                                      std::vector<std::string>& systemArguments);

// programArguments from the launcher's arguments after the program path; the
// strings are shared, not copied. With IgnorePSN true, process serial
// numbers ("-psn_0_4711") are left out.
void prepareProgramArguments(LaunchState& state, int argc, char** argv);

// Replaces "$APP_ROOT" by the bundle path in every environment value that
// holds it.
void rewriteEnvironment(const std::string& bundlePath);

// Turns each "-Xmx<p>%" with 1 <= p <= 200.0001 into "-Xmx<megabytes>m" of
// the physical memory.
void resolveHeapPercentages(std::vector<std::string>& jvmOptions);

// The machine's physical memory in bytes; 0 when it cannot be read.
std::int64_t get_ram_size();
