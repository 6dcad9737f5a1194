#pragma once

#include <cstdint>

namespace platform {

// A version of the operating system, as the design's thresholds name them
// (10.12, 10.14).
struct OperatingSystemVersion {
  std::int64_t majorVersion = 0;
  std::int64_t minorVersion = 0;
  std::int64_t patchVersion = 0;
};

// Whether the running system is that version or later. The layer stands in
// for the current system, so the answer is yes unless a test injected an
// older version (platform/testing/overrides.hpp).
bool isOperatingSystemAtLeastVersion(OperatingSystemVersion version);

}  // namespace platform
