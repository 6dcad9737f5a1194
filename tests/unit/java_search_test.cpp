/*
 * Tests the steps by which the launcher picks a Java: reducing version texts to a major number,
 * judging that number against the wanted range, writing the request for a locator, and reading the
 * locator's or Java's output. Each step is a plain function called with fixed texts and numbers,
 * so no Java has to be installed. The major numbers that extractMajorVersion gives are the kind
 * that versionQualifies and javaHomeSpec work with.
 */
#include "java_search.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "platform/exception.hpp"

namespace {

struct VersionCase {
  // nullopt is a version that was not given at all, apart from an empty text; both reduce to 0.
  std::optional<std::string> text;
  std::int32_t major;
};

class ExtractMajorVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(ExtractMajorVersion, ReducesTextToMajorVersion) {
  EXPECT_EQ(extractMajorVersion(GetParam().text), GetParam().major) << "text: " << GetParam().text.value_or("(absent)");
}

// A leading "1." is the old style and is skipped, so 1.8.0_151 gives 8 and 1.10 gives 10. A bare
// "1" stays 1, while "1." has nothing after the dot and gives 0. Text without digits gives 0 too,
// and a number too large for 32 bits is held at INT32_MAX.
INSTANTIATE_TEST_SUITE_P(VersionTexts, ExtractMajorVersion,
                         testing::Values(VersionCase{std::nullopt, 0}, VersionCase{"", 0}, VersionCase{"abc", 0},
                                         VersionCase{"1.8", 8}, VersionCase{"1.8+", 8}, VersionCase{"1.8*", 8},
                                         VersionCase{"1.8.0_151", 8}, VersionCase{"1.8.0_151.jdk", 8},
                                         VersionCase{"1.7.0_80", 7}, VersionCase{"1.6", 6}, VersionCase{"9", 9},
                                         VersionCase{"1.10", 10}, VersionCase{"11", 11}, VersionCase{"11+", 11},
                                         VersionCase{"11.0.2", 11}, VersionCase{"11.0.2.jdk", 11},
                                         VersionCase{"1.11+", 11}, VersionCase{"17-ea", 17}, VersionCase{"1", 1},
                                         VersionCase{"1.", 0}, VersionCase{"1.0", 0},
                                         // Text around the digits and a number beyond 32 bits.
                                         VersionCase{"jdk-21.0.1+12", 21}, VersionCase{"99999999999", INT32_MAX}));

TEST(VersionQualifies, MinimumOrExactInJnlpModeAndNeverAboveTheMaximum) {
  // Outside JNLP mode the found version must be at least the required one and at most the maximum,
  // both ends included. In JNLP mode it must equal the required one, so 11 for 8 fails even with a
  // maximum of 11. INT32_MAX, the value for oversized numbers, still passes as a minimum when
  // there is no maximum.
  const struct {
    std::int32_t found;
    std::int32_t required;
    std::optional<std::int32_t> maximum;
    bool jnlpMode;
    bool qualifies;
  } cases[] = {
      {11, 8, std::nullopt, false, true},
      {8, 8, std::nullopt, false, true},
      {7, 8, std::nullopt, false, false},
      {8, 8, std::nullopt, true, true},
      {11, 8, std::nullopt, true, false},
      {7, 8, std::nullopt, true, false},
      {INT32_MAX, 8, std::nullopt, false, true},
      // Below, at and above a maximum of 21.
      {11, 17, 21, false, false},
      {17, 17, 21, false, true},
      {21, 17, 21, false, true},
      {22, 17, 21, false, false},
      {25, 17, 21, false, false},
      {17, 17, 17, false, true},
      {8, 8, 8, true, true},
      {8, 8, 11, true, true},
      {11, 8, 11, true, false},
  };
  for (const auto& c : cases) {
    // The -1 stands for no maximum in the failure message and is not passed to the function.
    EXPECT_EQ(versionQualifies(c.found, c.required, c.maximum, c.jnlpMode), c.qualifies)
        << c.found << " for " << c.required << " to " << c.maximum.value_or(-1) << (c.jnlpMode ? " (JNLP)" : "");
  }
}

TEST(JavaHomeSpec, RangeOnlyWithAMaximumOutsideJnlpMode) {
  // A minimum is written in the old style with a plus, 1.8+ or 1.11+, and an exact version without
  // it. The range 17..21 uses bare major numbers. In JNLP mode the maximum 11 leaves no trace,
  // since the version has to match exactly.
  EXPECT_EQ(javaHomeSpec(8, std::nullopt, false), "1.8+");
  EXPECT_EQ(javaHomeSpec(11, std::nullopt, false), "1.11+");
  EXPECT_EQ(javaHomeSpec(8, std::nullopt, true), "1.8");
  EXPECT_EQ(javaHomeSpec(17, 21, false), "17..21");
  EXPECT_EQ(javaHomeSpec(8, 11, true), "1.8");
}

// The launcher checks the maximum itself too: a locator that does not know
// ranges (the system's) may print a newer home.
TEST(JdkHomeFromOutput, HomeAboveTheMaximumIsTurnedAway) {
  const std::string jdk21 = "/usr/lib/jvm/jdk-21.0.2/\n";
  const std::string jdk25 = "/usr/lib/jvm/jdk-25/\n";
  // The newline at the end of the output is cut off, but the slash before it stays part of the
  // home.
  EXPECT_EQ(jdkHomeFromOutput(jdk21, 17, std::nullopt, false), "/usr/lib/jvm/jdk-21.0.2/");
  EXPECT_EQ(jdkHomeFromOutput(jdk21, 17, 21, false), "/usr/lib/jvm/jdk-21.0.2/");
  EXPECT_EQ(jdkHomeFromOutput(jdk25, 17, std::nullopt, false), "/usr/lib/jvm/jdk-25/");
  EXPECT_EQ(jdkHomeFromOutput(jdk25, 17, 21, false), std::nullopt);
  // The version comes from the path: jdk-21.0.2 gives 21, which meets the minimum of 17 but lies
  // above 20.
  EXPECT_EQ(jdkHomeFromOutput(jdk21, 17, 20, false), std::nullopt);
}

TEST(JreVersionText, ReadsTheQuotedVersion) {
  EXPECT_EQ(jreVersionText("java version \"1.8.0_151\"\nJava(TM) SE Runtime Environment"), "1.8.0_151");
  // Output that starts with "openjdk version" gives no version here, whereas a "java version" text
  // whose quote is not closed throws.
  EXPECT_EQ(jreVersionText("openjdk version \"17.0.15\" 2025-04-15"), std::nullopt);
  EXPECT_THROW(jreVersionText("java version \"1.8.0_151"), platform::Exception);
}

}  // namespace
