#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>

#include "hostile_case_fixture.hpp"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Arguments as large and as many as the system passes: all reach the
// launch vector, in order, unchanged.
struct ArgumentsCase {
  const char* name;
  std::vector<std::string> arguments;
};
void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }

// Bytes 1 to 255 over and over: a single argument may hold up to 128 KiB.
std::vector<std::string> megabyteInTenArguments() {
  std::vector<std::string> arguments;
  for (int i = 0; i < 10; ++i) {
    std::string argument;
    for (std::size_t n = 0; n < 104'858; ++n) argument += static_cast<char>(1 + (n + i) % 255);
    arguments.push_back(argument);
  }
  return arguments;
}

std::vector<std::string> tenThousandArguments() {
  std::vector<std::string> arguments;
  for (int i = 0; i < 10'000; ++i) arguments.push_back("argument " + std::to_string(i) + " \xff\n'\"$");
  return arguments;
}

class Arguments : public HostileCase, public testing::WithParamInterface<ArgumentsCase> {};

TEST_P(Arguments, ReachTheLaunchVectorIntact) {
  for (const auto& argument : GetParam().arguments) {
    if (argumentsMustBeText() && !isUtf8(argument)) GTEST_SKIP() << "GNUstep takes only text arguments";
  }
  bundle.writeInfo();
  RunOptions options;
  options.timeoutSeconds = 30;
  const auto result = launchRecorded(GetParam().arguments, options);
  ASSERT_EQ(result.status, 0) << result.err.substr(0, 1000);
  const auto argv = launchVector();
  const auto& sent = GetParam().arguments;
  ASSERT_GE(argv.size(), sent.size());
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), argv.end() - static_cast<std::ptrdiff_t>(sent.size())));
  EXPECT_EQ(argv.end()[-static_cast<std::ptrdiff_t>(sent.size()) - 1], "app.Main");
}

INSTANTIATE_TEST_SUITE_P(Table, Arguments,
                         testing::Values(ArgumentsCase{"OneMegabyteInTenArguments", megabyteInTenArguments()},
                                         ArgumentsCase{"TenThousandArguments", tenThousandArguments()}),
                         [](const auto& p) { return p.param.name; });

TEST_F(HostileCase, TenThousandClassPathEntriesAllReachTheClassPath) {
  std::vector<std::string> entries;
  std::string expected;
  for (int i = 0; i < 10'000; ++i) {
    entries.push_back("$APP_ROOT/Contents/Java/lib-" + std::to_string(i) + ".jar");
    expected += (i > 0 ? ":" : "") + bundle.path().string() + "/Contents/Java/lib-" + std::to_string(i) + ".jar";
  }
  bundle.set("JVMClassPath", PlistValue::stringArray(entries)).writeInfo();
  const auto started = Clock::now();
  const auto result = launchRecorded({});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(recordedClassPath(), expected);
}

TEST_F(HostileCase, TenThousandJarsAllReachTheClassPath) {
  const fs::path java = bundle.path() / "Contents/Java";
  std::set<std::string> expected;
  for (int i = 0; i < 10'000; ++i) {
    const std::string name = "lib-" + std::to_string(i) + ".jar";
    std::ofstream(java / name).flush();
    expected.insert(java.string() + "/" + name);
  }
  bundle.writeInfo();
  const auto started = Clock::now();
  const auto result = launchRecorded({});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
  std::string classPath = recordedClassPath();
  ASSERT_TRUE(classPath.starts_with(java.string() + "/Classes:")) << classPath.substr(0, 200);
  classPath.erase(0, java.string().size() + 9);
  std::set<std::string> found;
  for (std::size_t start = 0; start <= classPath.size();) {
    const auto end = std::min(classPath.find(':', start), classPath.size());
    found.insert(classPath.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(found, expected);
}

// Sixty thousand variables that name the bundle (about as many as fit in
// the space the system gives a new program): the runtime finds each of them
// rewritten, after a start-up that grows with their number alone, 1.3 s
// under the sanitizers on a loaded two-core machine. Set one at a time, each
// search of the whole environment made it grow with its square: 18 s or more
// for these.
TEST_F(HostileCase, SixtyThousandVariablesNamingTheBundleAreAllRewritten) {
  bundle.writeInfo();
  const fs::path seen = temp.path() / "environment";
  RunOptions options;
  options.env["STUB_JLI_ENVIRONMENT"] = seen.string();
  constexpr int count = 60'000;
  for (int i = 0; i < count; ++i) options.env["E" + std::to_string(i)] = "$APP_ROOT";
  const auto started = Clock::now();
  const auto result = launchRecorded({}, options);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(12));

  const std::string bytes = readFile(seen);
  std::set<std::string> entries;
  for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
    entries.insert(bytes.substr(start, end - start));
  }
  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(entries.contains("E" + std::to_string(i) + "=" + bundle.path().string())) << i;
  }
}

}  // namespace
}  // namespace e2e
