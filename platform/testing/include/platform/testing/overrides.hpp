#pragma once

#include <cstdint>
#include <optional>

#include "platform/system_version.hpp"

// Answers that this machine cannot give (a given amount of memory, a
// sandbox, an older system), for tests. Nothing restores the real answer.
namespace platform::testing {

void overridePhysicalMemory(std::optional<std::int64_t> bytes);
void overrideInsideSandboxContainer(std::optional<bool> inside);
void overrideOperatingSystemVersion(std::optional<OperatingSystemVersion> version);

}  // namespace platform::testing
