#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/format.hpp"
#include "platform/paths.hpp"

namespace {

TEST(StandardizePath, MatchesThePlatformRules) {
  ::setenv("HOME", "/home/ann", 1);
  const std::pair<std::string, std::string> cases[] = {
      {"~", "/home/ann"},
      {"~/Documents/", "/home/ann/Documents"},
      {"/a//b/./c/", "/a/b/c"},
      {"/a/b/../c", "/a/c"},
      {"/../a", "/a"},
      {"rel/./x/", "rel/x"},
      {"rel/../x", "rel/../x"},
      {"~ann/x", "~ann/x"},
      {"/", "/"},
      {"/My App.app/Contents", "/My App.app/Contents"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(platform::standardizePath(in), out) << in;
}

TEST(AppendPathComponent, JoinsWithOneSeparator) {
  EXPECT_EQ(platform::appendPathComponent("/a", "b"), "/a/b");
  EXPECT_EQ(platform::appendPathComponent("/a/", "b"), "/a/b");
  EXPECT_EQ(platform::appendPathComponent("/a/", "/b"), "/a/b");
  EXPECT_EQ(platform::appendPathComponent("", "b"), "b");
  EXPECT_EQ(platform::appendPathComponent("/a", ""), "/a");
}

TEST(ReplaceAll, ReplacesEveryOccurrenceOnce) {
  EXPECT_EQ(platform::replaceAll("$APP_ROOT:$APP_ROOT", "$APP_ROOT", "/x"), "/x:/x");
  // The replacement is not scanned again.
  EXPECT_EQ(platform::replaceAll("$APP_ROOT", "$APP_ROOT", "$APP_ROOT/y"), "$APP_ROOT/y");
}

TEST(Format, ObjectsAndPrintfConversions) {
  EXPECT_EQ(platform::format("Arg %d: '%s'", 3, "x y"), "Arg 3: 'x y'");
  EXPECT_EQ(platform::format("'%@' (dylib: %@)", std::string("a"), std::optional<std::string>()),
            "'a' (dylib: (null))");
  EXPECT_EQ(platform::format("%s", static_cast<const char*>(nullptr)), "(null)");
  EXPECT_EQ(platform::format("-Xmx%0.0fm", 8589.934592), "-Xmx8590m");
  EXPECT_EQ(platform::format("%lu", std::uint64_t{131072}), "131072");
  EXPECT_EQ(platform::format("1.%i%@", 8, "+"), "1.8+");
  EXPECT_EQ(platform::format("100%%"), "100%");
  // A format with more conversions than values never reads past them.
  EXPECT_EQ(platform::format("Needs Java %d and %@"), "Needs Java 0 and (null)");
}

}  // namespace
