#include <gtest/gtest.h>

#include <future>

#include "launcher_fixture.hpp"

namespace e2e {
namespace {

struct AlertCase {
  const char* name;
  std::string reason;
};
void PrintTo(const AlertCase& c, std::ostream* os) { *os << c.name; }

std::string manyLines(std::size_t bytes) {
  std::string text;
  for (int line = 0; text.size() < bytes; ++line) text += "Line " + std::to_string(line) + " of a very long reason.\n";
  return text;
}

class AlertOnDisplay : public LauncherTest, public testing::WithParamInterface<AlertCase> {};

// A launch error on a desktop: the reason in a real GTK dialog that a person
// dismisses with Return, however long the reason is.
TEST_P(AlertOnDisplay, ShowsTheReasonInADialogThatReturnDismisses) {
  VirtualDisplay display;
  bundle.set("JVMRuntime", PlistValue::str("missing")).writeInfo();
  std::string escaped;
  for (const char c : GetParam().reason) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  bundle.writeFile("Contents/Resources/en.lproj/Localizable.strings", "\"JRELoadError\" = \"" + escaped + "\";");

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
  ASSERT_EQ(launched.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "the alert must wait for the user";

  const fs::path screenshot = outputDirectory() / (std::string("launch-error-alert-") + GetParam().name + ".png");
  display.screenshot(screenshot);
  EXPECT_TRUE(fs::exists(screenshot));

  tool.arguments = {"key", "Return"};
  EXPECT_EQ(run("/usr/bin/xdotool", tool).status, 0);
  ASSERT_EQ(launched.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const auto result = launched.get();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, GetParam().reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(Table, AlertOnDisplay,
                         testing::Values(AlertCase{"Short", "Demo cannot start: its Java runtime is missing."},
                                         AlertCase{"TwoHundredKilobytes", manyLines(200'000)},
                                         AlertCase{"OneLongLine", std::string(200'000, 'x')}),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace e2e
