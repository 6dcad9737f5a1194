#include "platform/environment.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/saved_environment.hpp"

extern char** environ;

namespace {

using Variables = std::vector<std::pair<std::string, std::string>>;

// Runs the setting on an environment of the given entries, in place of the
// process's own, and returns the entries it leaves. Adding a name would have
// setenv reallocate its own table, which may be the process's: the entries
// name only variables they hold.
std::vector<std::string> afterSetting(std::vector<std::string> entries, const Variables& variables) {
  std::vector<char*> table;
  for (std::string& entry : entries) table.push_back(entry.data());
  table.push_back(nullptr);
  char** const own = environ;
  environ = table.data();
  platform::setEnvironmentVariables(variables);
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) result.emplace_back(*entry);
  environ = own;
  return result;
}

TEST(SetEnvironmentVariables, ActsAsSetenvOneAfterTheOther) {
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    Variables variables;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {"in place, others kept", {"A=1", "B=2", "C=3"}, {{"B", "two"}}, {"A=1", "B=two", "C=3"}},
      {"the last value wins", {"A=1"}, {{"A", "x"}, {"A", "y"}}, {"A=y"}},
      {"only the first of a name", {"A=1", "A=2"}, {{"A", "x"}}, {"A=x", "A=2"}},
      {"a name is whole", {"AB=1", "A=2"}, {{"A", "x"}}, {"AB=1", "A=x"}},
      {"no name matches an entry without '='", {"A", "A=1"}, {{"A", "x"}}, {"A", "A=x"}},
      {"values may hold '='", {"A=1"}, {{"A", "=x="}}, {"A==x="}},
      {"names setenv refuses are left out", {"=1", "A=1"}, {{"", "x"}, {"A=B", "y"}}, {"=1", "A=1"}},
      {"nothing to set", {"A=1"}, {}, {"A=1"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(afterSetting(c.entries, c.variables), c.expected) << c.what;
  }
}

TEST(SetEnvironmentVariables, AddsNewNamesAtTheEndInOrder) {
  const test_support::SavedEnvironment saved({"ENVTEST_OLD", "ENVTEST_NEW_1", "ENVTEST_NEW_2"});
  saved.unsetAll();
  ::setenv("ENVTEST_OLD", "old", 1);
  platform::setEnvironmentVariables({{"ENVTEST_NEW_2", "b"}, {"ENVTEST_OLD", "changed"}, {"ENVTEST_NEW_1", "a"}});
  EXPECT_STREQ(std::getenv("ENVTEST_OLD"), "changed");
  std::vector<std::string> added;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string(*entry).starts_with("ENVTEST_NEW_")) added.emplace_back(*entry);
  }
  EXPECT_EQ(added, (std::vector<std::string>{"ENVTEST_NEW_2=b", "ENVTEST_NEW_1=a"}));
}

// Set to the empty string is set: the bridge library's switches are on so.
TEST(EnvironmentVariable, TellsAnEmptyValueFromNone) {
  const test_support::SavedEnvironment saved({"ENVTEST_SET", "ENVTEST_EMPTY", "ENVTEST_UNSET"});
  saved.unsetAll();
  ::setenv("ENVTEST_SET", "a=b", 1);
  ::setenv("ENVTEST_EMPTY", "", 1);
  EXPECT_EQ(platform::environmentVariable("ENVTEST_SET"), "a=b");
  EXPECT_EQ(platform::environmentVariable("ENVTEST_EMPTY"), "");
  EXPECT_EQ(platform::environmentVariable("ENVTEST_UNSET"), std::nullopt);
}

}  // namespace
