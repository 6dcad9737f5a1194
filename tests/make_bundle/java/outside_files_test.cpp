/*
 * Holds two table-driven tests: one for rewriting the code paths inside a list of JVM options, the
 * other for mapping a class path entry to a local file. The option rows run through a callback
 * that records and marks what it is given, so each row fixes the paths, their order and the exact
 * list that comes back. The entry rows share one test and one loop, with a null pointer where no
 * file is expected.
 */
#include "java/outside_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace make_bundle {
namespace {

struct OptionPathsCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> paths;    // what change is called with, in order
  std::vector<std::string> changed;  // the options with each path as "<path>"
};

void PrintTo(const OptionPathsCase& c, std::ostream* os) { *os << c.name; }

class OptionPaths : public testing::TestWithParam<OptionPathsCase> {};

// The angle brackets show where a path was cut: "/a:/b" must return as "</a>:</b>", with the colon
// outside. An agent's path ends at the first "=", so "=a=b,c" stays behind it untouched.
TEST_P(OptionPaths, AreTheJvmsCodePathsAndChangeAlone) {
  std::vector<std::string> seen;
  const auto changed = changedOptionPaths(GetParam().options, [&](const std::string& path) {
    seen.push_back(path);
    return "<" + path + ">";
  });
  EXPECT_EQ(seen, GetParam().paths);
  EXPECT_EQ(changed, GetParam().changed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptionPaths,
    testing::Values(OptionPathsCase{"ModulePathInEveryForm",
                                    {"--module-path", "/a:/b", "--module-path=/c", "-p", "/d",
                                     "--upgrade-module-path=/e"},
                                    {"/a", "/b", "/c", "/d", "/e"},
                                    {"--module-path", "</a>:</b>", "--module-path=</c>", "-p", "</d>",
                                     "--upgrade-module-path=</e>"}},
                    OptionPathsCase{"EmptyEntriesStay", {"--module-path", ":/a:"}, {"/a"}, {"--module-path", ":</a>:"}},
                    OptionPathsCase{"AgentWithAndWithoutArguments",
                                    {"-javaagent:/x/agent.jar=a=b,c", "-javaagent:/y.jar"},
                                    {"/x/agent.jar", "/y.jar"},
                                    {"-javaagent:</x/agent.jar>=a=b,c", "-javaagent:</y.jar>"}},
                    // -p takes its value only as the next option, a -D value names no
                    // code, and an option without its value names nothing.
                    OptionPathsCase{"OtherOptionsStay",
                                    {"-p=/a", "-Dpath=/b", "-javaagent:", "-Xmx1g", "--module-path"},
                                    {},
                                    {"-p=/a", "-Dpath=/b", "-javaagent:", "-Xmx1g", "--module-path"}}),
    [](const auto& p) { return p.param.name; });

// Percent escapes are decoded and ".." is resolved. A file: URL counts with no host, an empty one
// or localhost; another host, another scheme or a relative path gives no file.
TEST(ClassPathFile, IsTheLocalFileOfAnAbsoluteEntry) {
  struct Entry {
    const char* written;
    const char* file;  // nullptr: none
  };
  for (const auto& [written, file] :
       std::vector<Entry>{{"/usr/share/java/a.jar", "/usr/share/java/a.jar"},
                          {"/usr/share/java/../java/a%20b.jar", "/usr/share/java/a b.jar"},
                          {"file:/opt/a.jar", "/opt/a.jar"},
                          {"file:///opt/a.jar", "/opt/a.jar"},
                          {"file://localhost/opt/a.jar", "/opt/a.jar"},
                          {"file://elsewhere/opt/a.jar", nullptr},
                          {"http://example.com/a.jar", nullptr},
                          {"file:a.jar", nullptr}}) {
    const auto found = classPathFile(written);
    if (file == nullptr) {
      EXPECT_FALSE(found) << written;
    } else {
      // The fallback text turns a missing result into a plain mismatch instead of an exception, so
      // the remaining rows still run.
      EXPECT_EQ(found.value_or("none"), file) << written;
    }
  }
}

}  // namespace
}  // namespace make_bundle
