/*
 * Checks how prepareProgramArguments fills the launch state from argc and argv, and how the
 * bundle's IgnorePSN entry makes it drop process serial number arguments. Each case writes a demo
 * bundle with the wanted entry, passes an argument array and looks at the pointers that were kept.
 */
#include "program_arguments.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "launch_state.hpp"
#include "platform/bundle.hpp"
#include "platform/exception.hpp"
#include "support/demo_bundle.hpp"

namespace {

using Strings = std::vector<std::string>;
using test_support::plist;

// An argument is dropped when it consists entirely of "-psn_", one digit, "_" and at least one
// more digit. "-psn_10_4711" stays because its first number has two digits. The filter is off when
// the key is false or missing.
TEST(ProgramArguments, ProcessSerialNumberFilter) {
  struct Case {
    std::optional<bool> ignorePSN;
    Strings arguments;
    Strings expected;
  };
  const Case cases[] = {
      {true, {"-psn_0_4711", "report.txt"}, {"report.txt"}},
      {true, {"-psn_10_4711"}, {"-psn_10_4711"}},
      {true, {"a", "-psn_0_1", "-psn_9_123456789", "b"}, {"a", "b"}},
      {true,
       {"-psn_0_", "-psn__1", "-psn_a_1", "x-psn_0_1", "-psn_0_1x", "-psn_0_1 ", "-PSN_0_1"},
       {"-psn_0_", "-psn__1", "-psn_a_1", "x-psn_0_1", "-psn_0_1x", "-psn_0_1 ", "-PSN_0_1"}},
      {false, {"-psn_0_4711", "report.txt"}, {"-psn_0_4711", "report.txt"}},
      {std::nullopt, {"-psn_0_4711"}, {"-psn_0_4711"}},
      {true, {}, {}},
  };
  const test_support::TemporaryFolder folder("program_arguments_test");
  for (const Case& c : cases) {
    const std::string executable = test_support::writeDemoBundle(
        folder,
        c.ignorePSN ? std::string("<key>IgnorePSN</key><") + (*c.ignorePSN ? "true" : "false") + "/>" : std::string());
    LaunchState state{.bundle = platform::Bundle::forExecutable(executable)};
    Strings arguments = c.arguments;
    std::vector<char*> argv;
    // The array points into the local strings, which therefore must not change until the checks
    // are done. It has no null at its end, so the count alone marks its length.
    for (auto& argument : arguments) argv.push_back(argument.data());
    prepareProgramArguments(state, static_cast<int>(argv.size()), argv.data());
    Strings kept(state.programArguments.begin(), state.programArguments.end());
    EXPECT_EQ(kept, c.expected);
    // The launcher's own strings are passed on, not copies.
    if (!kept.empty() && kept == arguments) {
      // Both sides are char pointers, so this compares addresses and not text.
      EXPECT_EQ(state.programArguments.front(), argv.front());
    }
  }
}

TEST(ProgramArguments, IgnorePSNOfWrongTypeIsAnError) {
  const test_support::TemporaryFolder folder("program_arguments_test");
  LaunchState state{.bundle = platform::Bundle::forExecutable(
                        test_support::writeDemoBundle(folder, "<key>IgnorePSN</key><string>yes</string>"))};
  std::string argument = "-psn_0_1";
  char* argv[] = {argument.data()};
  try {
    prepareProgramArguments(state, 1, argv);
    // Without this line the test would pass when nothing is thrown.
    ADD_FAILURE() << "a string IgnorePSN was accepted";
  } catch (const platform::Exception& error) {
    EXPECT_NE(error.reason().find("IgnorePSN"), std::string::npos) << error.reason();
  }
}

}  // namespace
