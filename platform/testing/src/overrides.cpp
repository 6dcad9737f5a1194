/*
 * Hands each test's answer unchanged to the matching injection function, so that the public header
 * need not include the internal one.
 */
#include "platform/testing/overrides.hpp"

#include "injected_answers.hpp"

namespace platform::testing {

void overridePhysicalMemory(std::optional<std::int64_t> bytes) { detail::injectPhysicalMemory(bytes); }

void overrideInsideSandboxContainer(std::optional<bool> inside) { detail::injectInsideSandboxContainer(inside); }

void overrideOperatingSystemVersion(std::optional<OperatingSystemVersion> version) {
  detail::injectOperatingSystemVersion(version);
}

}  // namespace platform::testing
