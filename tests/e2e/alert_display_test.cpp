/*
 * Makes launches fail on purpose by naming a runtime the bundle lacks, and checks how the reason
 * reaches the user. The reason is planted as the localized text of the error's key, so the tests
 * know exactly what to expect. With a display, a helper launches the program, answers its dialog
 * and hands back the program's result; without GTK, a shell script starts the launcher instead.
 * Either way standard error must carry the whole reason.
 */
#include <gtest/gtest.h>

#include "launcher_fixture.hpp"
#include "support/flavour.hpp"

namespace e2e {
namespace {

struct AlertCase {
  const char* name;
  std::string reason;
};
void PrintTo(const AlertCase& c, std::ostream* os) { *os << c.name; }

// Adds whole lines until the size is reached, so the result may run over by part of a line: each
// of the first ten lines has 30 bytes, and manyLines(40) returns two of them, 60 bytes.
std::string manyLines(std::size_t bytes) {
  std::string text;
  for (int line = 0; text.size() < bytes; ++line) text += "Line " + std::to_string(line) + " of a very long reason.\n";
  return text;
}

// LauncherTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class AlertOnDisplay : public LauncherTest, public testing::WithParamInterface<AlertCase> {};

// A launch error on a desktop: the reason in a real dialog (GTK's, or
// GNUstep's panel) that a person dismisses with Return, however long the
// reason is.
TEST_P(AlertOnDisplay, ShowsTheReasonInADialogThatReturnDismisses) {
  VirtualDisplay display;
  bundle.set("JVMRuntime", PlistValue::str("missing")).writeInfo();
  std::string escaped;
  // A newline becomes a backslash and an n, as the strings file writes it. Nothing else is
  // escaped, so a new case's reason must hold no quote or backslash.
  for (const char c : GetParam().reason) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  bundle.writeFile("Contents/Resources/en.lproj/Localizable.strings", "\"JRELoadError\" = \"" + escaped + "\";");

  RunOptions options;
  options.env["DISPLAY"] = display.name();
  // Keeps GTK from looking for the accessibility bus, whose warnings would mix with the reason on
  // standard error.
  options.env["NO_AT_BRIDGE"] = "1";
  const fs::path screenshot = outputDirectory() / (std::string("launch-error-alert-") + GetParam().name + ".png");
  const auto dialog = display.answerDialog(
      alertWindowName(), [&] { return launch({}, options); }, screenshot);
  ASSERT_FALSE(dialog.window.empty()) << "no dialog took the keyboard focus: " << dialog.missing;
  ASSERT_TRUE(dialog.waitedForUser) << "the alert must wait for the user";
  EXPECT_TRUE(fs::exists(screenshot));
  const auto& result = dialog.program;
  EXPECT_EQ(result.status, 1);
  // The launcher adds its own newline, so the reason made of many lines, which already ends in
  // one, is followed by an empty line.
  EXPECT_EQ(withoutDisplayNoise(result.err), GetParam().reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(Table, AlertOnDisplay,
                         testing::Values(AlertCase{"Short", "Demo cannot start: its Java runtime is missing."},
                                         AlertCase{"TwoHundredKilobytes", manyLines(200'000)},
                                         AlertCase{"OneLongLine", std::string(200'000, 'x')}),
                         [](const auto& p) { return p.param.name; });

// Where GTK 3 is not installed, the reason stays on standard error with one
// line more that says why no dialog shows it, and the launch ends at once.
TEST_F(LauncherTest, WithoutGtkTheAlertSaysSoInOneLine) {
  if (!test_support::isFlavour("linux")) GTEST_SKIP() << "the alert is GTK's on the linux flavour only";
  VirtualDisplay display;
  bundle.set("JVMRuntime", PlistValue::str("missing")).writeInfo();
  bundle.writeFile("Contents/Resources/en.lproj/Localizable.strings",
                   "\"JRELoadError\" = \"Demo cannot start: its Java runtime is missing.\";");
  RunOptions options;
  options.arguments = {WITHOUT_GTK_SCRIPT, bundle.executable().string()};
  options.env["DISPLAY"] = display.name();
  // The script is run directly rather than through launch, so the fixture's folders are passed by
  // hand.
  options.env["HOME"] = home().string();
  options.env["TMPDIR"] = tmp().string();
  options.timeoutSeconds = 20;
  const auto result = run("/bin/sh", options);
  // With status 77 the script says that it cannot run the check here, and its error output becomes
  // the reason for the skip.
  if (result.status == 77) GTEST_SKIP() << result.err;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Demo cannot start: its Java runtime is missing.\n"
            "launcher: GTK 3 (libgtk-3.so.0) is not installed or cannot be loaded: no dialog\n");
}

}  // namespace
}  // namespace e2e
