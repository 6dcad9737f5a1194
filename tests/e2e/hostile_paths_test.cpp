#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "hostile_case_fixture.hpp"

namespace e2e {
namespace {

// Bytes 1 to 255 but '/' (a colon is refused, as a class path cannot hold
// it), ending in ".app".
std::string bundleName(unsigned first, unsigned last) {
  std::string name;
  for (unsigned byte = first; byte <= last; ++byte) {
    if (byte != '/' && byte != ':') name += static_cast<char>(byte);
  }
  return name + ".app";
}

struct PathCase {
  const char* name;
  std::string folder;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class BundlePaths : public HostileCase, public testing::WithParamInterface<PathCase> {
 protected:
  BundlePaths() : app(temp.path() / GetParam().folder) {
    app.set("JVMRuntime", PlistValue::str("rt")).set("JVMMainClassName", PlistValue::str("app.Main"));
    app.addStubRuntime("rt", "Contents/Home/lib");
    fs::create_directories(app.path() / "Contents/Java");
  }

  RunResult launchApp(RunOptions options = {}) {
    options.env["HOME"] = home().string();
    options.env["TMPDIR"] = tmp().string();
    options.env["STUB_JLI_RECORD"] = record().string();
    return run(app.executable(), options);
  }

  BundleBuilder app;
};

// Every byte of the path reaches the runtime as it is.
TEST_P(BundlePaths, LaunchWithThePathIntact) {
  if (argumentsMustBeText() && !isUtf8(GetParam().folder)) GTEST_SKIP() << "GNUstep takes only text arguments";
  app.writeInfo();
  const auto result = launchApp();
  ASSERT_EQ(result.status, 0) << result.err;
  const auto argv = launchVector();
  const std::string bundlePath = app.path().string();
  EXPECT_NE(std::find(argv.begin(), argv.end(), "-Djava.library.path=" + bundlePath + "/Contents/MacOS"), argv.end());
  EXPECT_NE(std::find(argv.begin(), argv.end(), "-Djava.class.path=" + bundlePath + "/Contents/Java/Classes"),
            argv.end());
}

// The reason on standard error holds the path's bytes unchanged, whether or
// not they are UTF-8.
TEST_P(BundlePaths, FailureNamesThePathByteForByte) {
  app.writeRawInfo("not a property list");
  const auto result = launchApp();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Cannot parse " + (app.path() / "Contents/Info.plist").string() + ": not a valid property list\n");
  EXPECT_FALSE(fs::exists(record()));
}

// On a display the dialog shows the reason; GTK would warn about, and cut or
// garble, text that is not UTF-8, so the dialog gets U+FFFD for each faulty
// byte while standard error still carries the bytes alone.
TEST_P(BundlePaths, FailureDialogTakesThePath) {
  if (argumentsMustBeText() && !isUtf8(GetParam().folder)) GTEST_SKIP() << "GNUstep takes only text arguments";
  VirtualDisplay display;
  app.writeRawInfo("not a property list");
  RunOptions options;
  options.env["DISPLAY"] = display.name();
  options.env["NO_AT_BRIDGE"] = "1";
  const auto dialog = display.answerDialog(
      alertWindowName(), [&] { return launchApp(options); },
      outputDirectory() / (std::string("hostile-path-alert-") + GetParam().name + ".png"));
  ASSERT_FALSE(dialog.window.empty()) << "no dialog appeared: " << dialog.missing;
  const auto& result = dialog.program;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(withoutDisplayNoise(result.err),
            "Cannot parse " + (app.path() / "Contents/Info.plist").string() + ": not a valid property list\n");
}

// An executable named with bytes that are not UTF-8 titles its dialog with
// U+FFFD in their place.
TEST_F(HostileCase, ExecutableNameThatIsNotUtf8TitlesTheDialog) {
  if (argumentsMustBeText()) GTEST_SKIP() << "GNUstep takes only text arguments, its own path first";
  VirtualDisplay display;
  bundle.set("JVMRuntime", PlistValue::str("missing")).writeInfo();
  const fs::path executable = bundle.path() / "Contents/MacOS/launcher\xff\xc3";
  fs::rename(bundle.executable(), executable);
  RunOptions options;
  options.env["DISPLAY"] = display.name();
  options.env["NO_AT_BRIDGE"] = "1";
  options.env["HOME"] = home().string();
  const auto dialog =
      display.answerDialog("^launcher\xef\xbf\xbd\xef\xbf\xbd$", [&] { return run(executable, options); });
  const auto& result = dialog.program;
  EXPECT_FALSE(dialog.window.empty()) << "no dialog with that title appeared: " << dialog.missing;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "JRELoadError\n");
}

// A DISPLAY whose server takes the connection and never answers: the launch
// goes on without the modifier keys, in bounded time.
TEST_F(HostileCase, SilentDisplayLaunchesWithoutModifierKeys) {
  bundle.writeInfo();
  const auto result = launchOnSilentDisplay();
  ASSERT_EQ(result.status, 0) << result.err;
  const auto argv = launchVector();
  ASSERT_FALSE(argv.empty());
  for (const auto& entry : argv) EXPECT_FALSE(entry.starts_with("-DLaunchModifierFlag")) << entry;
}

// A failed launch on that display reports its reason on standard error and
// exits, with no dialog to wait for.
TEST_F(HostileCase, SilentDisplayFailureReportsWithoutADialog) {
  bundle.set("JVMRuntime", PlistValue::str("missing")).writeInfo();
  const auto result = launchOnSilentDisplay();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "JRELoadError\n");
  EXPECT_FALSE(fs::exists(record()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BundlePaths,
    testing::Values(PathCase{"ControlAndAsciiBytes", bundleName(1, 127)}, PathCase{"HighBytes", bundleName(128, 255)},
                    PathCase{"BrokenSequences", "D\xc3\xa9mo \xe2\x82 \xf0\x9f\x98 \xc0\xaf \xed\xa0\x80 \xff.app"}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace e2e
