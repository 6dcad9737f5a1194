#include "platform/system_version.hpp"

#include <gtest/gtest.h>

#include "platform/testing/overrides.hpp"

namespace {

using platform::OperatingSystemVersion;

// The thresholds the design names; the running system stands in for a
// current one, and an injected version answers in its place.
TEST(SystemVersion, RunningSystemIsCurrentAndAnInjectedOneAnswersInstead) {
  EXPECT_TRUE(platform::isOperatingSystemAtLeastVersion({10, 14, 0}));

  platform::testing::overrideOperatingSystemVersion(OperatingSystemVersion{10, 13, 6});
  struct Case {
    OperatingSystemVersion threshold;
    bool atLeast;
  };
  const Case cases[] = {
      {{10, 11, 0}, true}, {{10, 13, 6}, true}, {{10, 13, 7}, false}, {{10, 14, 0}, false}, {{11, 0, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::isOperatingSystemAtLeastVersion(c.threshold), c.atLeast)
        << c.threshold.majorVersion << "." << c.threshold.minorVersion << "." << c.threshold.patchVersion;
  }
  platform::testing::overrideOperatingSystemVersion(std::nullopt);
  EXPECT_TRUE(platform::isOperatingSystemAtLeastVersion({10, 14, 0}));
}

}  // namespace
