// What only the launcher as shipped can show: the sanitizers' runtime adds
// exports and libraries of its own and needs terabytes of address space, so
// these run on the optimized build alone.
#include <gtest/gtest.h>

#include "hostile_case_fixture.hpp"
#include "support/flavour.hpp"

namespace e2e {
namespace {

TEST(LauncherBinary, ExportsOnlyMainAndLinksNoDesktopLibraries) {
  RunOptions readelf;
  readelf.arguments = {"--dynamic", launcherBinary().string()};
  const auto dynamic = run("/usr/bin/readelf", readelf);
  ASSERT_EQ(dynamic.status, 0) << dynamic.err;
  // Foundation on GNUstep needs the shared C++ runtime; its AppKit is loaded
  // when a dialog needs it.
  std::vector<std::string> desktop{"libgtk", "libX11", "libicu", "libglib", "libgnustep-gui"};
  if (!test_support::isFlavour("gnustep")) desktop.emplace_back("libstdc++");
  for (const std::string& library : desktop) {
    EXPECT_EQ(dynamic.out.find(library), std::string::npos) << library << " is linked:\n" << dynamic.out;
  }

  RunOptions nm;
  nm.arguments = {"-D", "--defined-only", "--format=just-symbols", launcherBinary().string()};
  const auto symbols = run("/usr/bin/nm", nm);
  ASSERT_EQ(symbols.status, 0) << symbols.err;
  EXPECT_EQ(symbols.out, "main\n");
}

// Little address space is the runtime's to handle: the launcher's own steps
// fit well within it.
TEST_F(HostileCase, LowAddressSpaceStillReachesTheRuntime) {
  bundle.writeInfo();
  RunOptions options;
  options.limits = {.addressSpace = 64UL << 20U};
  const auto result = launchRecorded({}, options);
  ASSERT_EQ(result.status, 0) << result.err;
  const auto argv = launchVector();
  ASSERT_FALSE(argv.empty());
  EXPECT_EQ(argv.back(), "app.Main");
}

}  // namespace
}  // namespace e2e
