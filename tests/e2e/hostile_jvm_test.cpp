#include <gtest/gtest.h>

#include <chrono>

#include "java_app_fixture.hpp"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The hostile cases whose answer is the real JVM's: what it receives, and
// how it fails where the launcher's part succeeded.
class HostileJavaApp : public JavaApp {
 protected:
  HostileJavaApp() { addJar("probe.jar", java() / "probe.jar"); }
};

TEST_F(HostileJavaApp, TenThousandArgumentsReachTheProgram) {
  bundle.writeInfo();
  std::vector<std::string> arguments;
  for (int i = 0; i < 10'000; ++i) arguments.push_back("argument " + std::to_string(i) + " \xc3\xa9\t'\"$ ");
  const auto started = Clock::now();
  const auto result = launch(arguments);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(probeValues(result.out, "arg"), arguments);
}

TEST_F(HostileJavaApp, TenThousandClassPathEntriesReachTheProgram) {
  std::vector<std::string> entries{"$APP_ROOT/Contents/Java/probe.jar"};
  std::string expected = path("Contents/Java/probe.jar");
  for (int i = 0; i < 10'000; ++i) {
    entries.push_back("$APP_ROOT/Contents/Java/lib-" + std::to_string(i) + ".jar");
    expected += ":" + path("Contents/Java/lib-" + std::to_string(i) + ".jar");
  }
  bundle.set("JVMClassPath", PlistValue::stringArray(entries)).writeInfo();
  const auto started = Clock::now();
  const auto result = launch({});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(probeProperty(result.out, "java.class.path"), expected);
}

// Address space enough for the launcher but not for a JVM: the JVM's own
// reason, and the status it ends with. (Below about 200 MB the JDK's image
// reader crashes before it can say anything, as the JDK's java command does.)
TEST_F(HostileJavaApp, LowAddressSpaceIsTheJvmsToReport) {
  bundle.writeInfo();
  RunOptions options;
  options.limits = {.addressSpace = 512UL << 20U};
  const auto result = launch({}, options);
  EXPECT_EQ(result.status, 1);
  // The JVM prints this reason to standard output.
  EXPECT_TRUE(result.out.starts_with("Error occurred during initialization of VM\nCould not reserve enough space"))
      << result.out;
  EXPECT_EQ(probeValues(result.out, "entry"), std::vector<std::string>{});
}

}  // namespace
}  // namespace e2e
