#include <gtest/gtest.h>

#include <future>

#include "launcher_fixture.hpp"

namespace e2e {
namespace {

// A launch error on a desktop: the reason in a real GTK dialog that a person
// dismisses with Return.
TEST_F(LauncherTest, AlertShowsTheReasonInADialogOnTheDisplay) {
  VirtualDisplay display;
  bundle.set("JVMRuntime", PlistValue::str("missing")).writeInfo();
  bundle.writeFile("Contents/Resources/en.lproj/Localizable.strings",
                   "\"JRELoadError\" = \"Demo cannot start: its Java runtime is missing.\";");

  RunOptions options;
  options.env["DISPLAY"] = display.name();
  options.env["NO_AT_BRIDGE"] = "1";
  auto launched = std::async(std::launch::async, [&] { return launch({}, options); });

  RunOptions tool;
  tool.env["DISPLAY"] = display.name();
  tool.arguments = {"search", "--sync", "--onlyvisible", "--name", "^launcher$"};
  tool.timeoutSeconds = 30;
  const auto found = run("/usr/bin/xdotool", tool);
  ASSERT_EQ(found.status, 0) << "no dialog appeared: " << found.err;
  ASSERT_EQ(launched.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the alert must wait for the user";

  const fs::path screenshot = outputDirectory() / "launch-error-alert.png";
  display.screenshot(screenshot);
  EXPECT_TRUE(fs::exists(screenshot));

  tool.arguments = {"key", "Return"};
  EXPECT_EQ(run("/usr/bin/xdotool", tool).status, 0);
  ASSERT_EQ(launched.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const auto result = launched.get();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Demo cannot start: its Java runtime is missing.\n");
}

}  // namespace
}  // namespace e2e
