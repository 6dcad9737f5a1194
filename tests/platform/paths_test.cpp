#include "platform/paths.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "platform/format.hpp"
#include "support/saved_environment.hpp"

namespace {

TEST(StandardizePath, MatchesThePlatformRules) {
  const test_support::SavedEnvironment saved({"HOME"});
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

// Formats from a strings table are data: no width or precision may make the
// text huge, however large the number written in it.
TEST(Format, FieldSizesAreBoundedWhateverTheFormatAsks) {
  struct Case {
    const char* format;
    std::size_t length;
  };
  const Case cases[] = {
      {"%2147483647d", 256},  {"%99999999999999999999d", 256},
      {"%.2147483647d", 256}, {"%-2147483647.2147483647f", 258},  // "7." and 256 decimals
      {"%.4294967296d", 256}, {"%2147483647s", 256},
      {"%0300lx", 256},       {"%256d", 256},
      {"%12d", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::format(c.format, 7).size(), c.length) << c.format;
  // Text between "%" and the conversion that printf would not read is kept
  // as it stands.
  EXPECT_EQ(platform::format("%1.2.3d|%d", 5, 6), "%1.2.3d|5");
}

// A format from a strings table may ask for an integer where the caller
// passes a double: it is cut toward zero and held to the range.
TEST(Format, DoublesForIntegerConversions) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {2.9, "2"},
      {-2.9, "-2"},
      {1e300, "9223372036854775807"},
      {-1e300, "-9223372036854775808"},
      {std::numeric_limits<double>::infinity(), "9223372036854775807"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::format("%d", c.value), c.text) << c.value;
}

}  // namespace
