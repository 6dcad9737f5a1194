/*
 * Compares two ways of taking the same version texts: a lenient reader that makes the best of any
 * text, and strict checks that return a problem message, empty when the text is accepted. Wherever
 * a check accepts a text, the tests also put it through the lenient reader and expect the same
 * numbers. The refusals then pin the exact messages.
 */
#include "java_version_text.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace {

using java_version_text::Requirement;

// The launcher's reading of the texts bundles hold: a range caps the search.
TEST(ReadJvmVersion, RangeEndIsTheMaximum) {
  // Each end of a range is reduced to its major version separately, so "1.8..1.11" becomes 8 to
  // 11. Absent text asks for version 0 with no maximum, and an end too large for 32 bits is held
  // at INT32_MAX.
  const struct {
    std::optional<std::string> text;
    Requirement requirement;
  } cases[] = {
      {std::nullopt, {0, std::nullopt}},
      {"17", {17, std::nullopt}},
      {"1.8+", {8, std::nullopt}},
      {"17-ea", {17, std::nullopt}},
      {"17..21", {17, 21}},
      {"1.8..11", {8, 11}},
      {"1.8..1.11", {8, 11}},
      {"17..21+", {17, 21}},
      // Nothing readable after the dots: no maximum, as before ranges.
      {"17..", {17, std::nullopt}},
      {"17..latest", {17, std::nullopt}},
      {"17..99999999999", {17, INT32_MAX}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(java_version_text::readJvmVersion(c.text), c.requirement) << c.text.value_or("(absent)");
  }
}

// What make-bundle takes, it reads as the launcher does.
TEST(CheckJvmVersion, TakesWhatTheLauncherReadsAlike) {
  const struct {
    const char* text;
    Requirement requirement;
  } cases[] = {
      {"7", {7, std::nullopt}},     {"17", {17, std::nullopt}},
      {"17+", {17, std::nullopt}},  {"1.8", {8, std::nullopt}},
      {"1.8+", {8, std::nullopt}},  {"11.0.2", {11, std::nullopt}},
      {"1.7.0", {7, std::nullopt}}, {"10.0.1", {10, std::nullopt}},
      {"999", {999, std::nullopt}}, {"17..21", {17, 21}},
      {"1.8..11", {8, 11}},         {"21..21", {21, 21}},
      {"11.0.2..17.0.9", {11, 17}}, {"7..1.8", {7, 8}},
  };
  for (const auto& c : cases) {
    const auto checked = java_version_text::checkJvmVersion(c.text);
    EXPECT_EQ(checked.problem, "") << c.text;
    EXPECT_EQ(checked.requirement, c.requirement) << c.text;
    // The strict check and the lenient reader must agree here, or a bundle could be accepted for
    // one version and started with another.
    EXPECT_EQ(java_version_text::readJvmVersion(c.text), c.requirement) << c.text;
  }
}

// Some of these the lenient reader does understand: it takes "17-ea" as 17 and "17..21+" as 17 to
// 21, yet both are refused here.
TEST(CheckJvmVersion, RefusesWhatReadersCouldTakeDifferently) {
  const std::string form =
      "takes a Java version of ASCII digits and dots, such as 17, 17+, 1.8 or 17..21, without blanks, prefixes or "
      "leading zeros";
  const std::string aboveNewest = "names a Java version above 999, the newest it takes";
  // Limits apply to the major version after a leading "1." is dropped: "1.6" is reported as Java 6
  // and "1.1000" as above 999. The order of a range is judged the same way, so "21..1.8" runs from
  // 21 down to 8. A number of twenty digits, too long even for 64 bits, gets the same message as
  // 1000.
  const struct {
    const char* text;
    std::string problem;
  } cases[] = {
      {"", form},
      {" 21", form},
      {"21 ", form},
      {"v21", form},
      {"java21", form},
      {"jdk-21", form},
      {"\xd9\xa2\xd9\xa1", form},          // Arabic-Indic 21
      {"\xef\xbc\x92\xef\xbc\x91", form},  // full-width 21
      {"017", form},
      {"1.08", form},
      {"17.", form},
      {".17", form},
      {"17*", form},
      {"17++", form},
      {"17-ea", form},
      {"+", form},
      {"17..", form},
      {"..21", form},
      {"17+..21", form},
      {"17..21+", form},
      {"17..21..25", form},
      {"17...21", form},
      {"0", "names Java 0; the oldest Java the launcher starts is 7"},
      {"1", "names Java 1; the oldest Java the launcher starts is 7"},
      {"1.0", "names Java 0; the oldest Java the launcher starts is 7"},
      {"1.6", "names Java 6; the oldest Java the launcher starts is 7"},
      {"1..8", "names Java 1; the oldest Java the launcher starts is 7"},
      {"1000", aboveNewest},
      {"1.1000", aboveNewest},
      {"99999999999999999999", aboveNewest},
      {"17..1000", aboveNewest},
      {"21..17", "ends its range below its start"},
      {"21..1.8", "ends its range below its start"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(java_version_text::checkJvmVersion(c.text).problem, c.problem) << c.text;
  }
}

// Stricter than the check for a full requirement: a plus sign or the old "1.8" form is refused,
// since only a bare major number is taken.
TEST(CheckMaximumVersion, TakesAPlainMajorVersionUpToTheNewest) {
  const std::string form = "takes a major Java version, such as 21";
  const struct {
    const char* text;
    std::int32_t major;
    std::string problem;
  } cases[] = {
      {"21", 21, ""},
      {"7", 7, ""},
      {"999", 999, ""},
      {"0", 0, ""},  // a number, refused with the minimum where both are known
      {"", 0, form},
      {" 21", 0, form},
      {"21+", 0, form},
      {"1.8", 0, form},
      {"021", 0, form},
      {"\xd9\xa2\xd9\xa1", 0, form},
      {"1000", 1000, "takes a major Java version up to 999"},
      {"99999999999999999999", INT32_MAX, "takes a major Java version up to 999"},
  };
  for (const auto& c : cases) {
    const auto checked = java_version_text::checkMaximumVersion(c.text);
    EXPECT_EQ(checked.problem, c.problem) << c.text;
    // The number is compared only for accepted texts; for a refused one the message alone counts.
    if (c.problem.empty()) {
      EXPECT_EQ(checked.major, c.major) << c.text;
      EXPECT_EQ(java_version_text::extractMajorVersion(c.text), c.major) << c.text;
    }
  }
}

}  // namespace
