#include "java_search.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "platform/exception.hpp"

namespace {

struct VersionCase {
  std::optional<std::string> text;
  std::int32_t major;
};

class ExtractMajorVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(ExtractMajorVersion, ReducesTextToMajorVersion) {
  EXPECT_EQ(extractMajorVersion(GetParam().text), GetParam().major) << "text: " << GetParam().text.value_or("(absent)");
}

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

TEST(VersionQualifies, MinimumOrExactInJnlpMode) {
  EXPECT_TRUE(versionQualifies(11, 8, false));
  EXPECT_TRUE(versionQualifies(8, 8, false));
  EXPECT_FALSE(versionQualifies(7, 8, false));
  EXPECT_TRUE(versionQualifies(8, 8, true));
  EXPECT_FALSE(versionQualifies(11, 8, true));
  EXPECT_FALSE(versionQualifies(7, 8, true));
}

TEST(JreVersionText, ReadsTheQuotedVersion) {
  EXPECT_EQ(jreVersionText("java version \"1.8.0_151\"\nJava(TM) SE Runtime Environment"), "1.8.0_151");
  EXPECT_EQ(jreVersionText("openjdk version \"17.0.15\" 2025-04-15"), std::nullopt);
  EXPECT_THROW(jreVersionText("java version \"1.8.0_151"), platform::Exception);
}

}  // namespace
