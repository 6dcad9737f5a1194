#pragma once

#include <cstdint>
#include <optional>

// Answers that this machine cannot give (a given amount of memory, a
// sandbox), for tests. Nothing restores the real answer.
namespace platform::testing {

void overridePhysicalMemory(std::optional<std::int64_t> bytes);
void overrideInsideSandboxContainer(std::optional<bool> inside);

}  // namespace platform::testing
