/*
 * Follows the search for a Java home through its steps: reading a major version from text, judging
 * it against a minimum and maximum, wording the request for a locator, and turning the locator's
 * printed output into a home or nothing. The first steps are checked on plain values. The release
 * file tests build real folders, because there the answer depends on what lies on disk.
 */
#include "java_search.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <variant>

#include "platform/exception.hpp"
#include "support/files.hpp"
#include "support/temporary_folder.hpp"

namespace {

namespace fs = std::filesystem;

struct VersionCase {
  std::optional<std::string> text;
  std::int32_t major;
};

class ExtractMajorVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(ExtractMajorVersion, ReducesTextToMajorVersion) {
  EXPECT_EQ(extractMajorVersion(GetParam().text), GetParam().major) << "text: " << GetParam().text.value_or("(absent)");
}

// A leading "1." is the old numbering and is dropped, so "1.8.0_151" gives 8 and "1.10" gives 10,
// while a lone "1" stays 1. Absent text, text without digits and "1." with nothing after it all
// give 0. A number too large for 32 bits is held at INT32_MAX instead of wrapping round.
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
  // Outside JNLP mode the required version is a minimum: 11 serves for 8. In JNLP mode it must
  // match exactly, so 11 is refused for 8 even with a maximum of 11. The maximum itself is still
  // allowed: 21 passes for 17 to 21, and 22 does not.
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
    EXPECT_EQ(versionQualifies(c.found, c.required, c.maximum, c.jnlpMode), c.qualifies)
        << c.found << " for " << c.required << " to " << c.maximum.value_or(-1) << (c.jnlpMode ? " (JNLP)" : "");
  }
}

TEST(JavaHomeSpec, RangeOnlyWithAMaximumOutsideJnlpMode) {
  // Without a maximum the text keeps the old "1." form even for new versions, and the plus sign
  // means "or newer". JNLP mode wants one version, so it drops both the plus sign and the maximum:
  // 8 with a maximum of 11 still gives "1.8".
  EXPECT_EQ(javaHomeSpec(8, std::nullopt, false), "1.8+");
  EXPECT_EQ(javaHomeSpec(11, std::nullopt, false), "1.11+");
  EXPECT_EQ(javaHomeSpec(8, std::nullopt, true), "1.8");
  EXPECT_EQ(javaHomeSpec(17, 21, false), "17..21");
  EXPECT_EQ(javaHomeSpec(8, 11, true), "1.8");
}

// The launcher checks the maximum itself too: a locator that does not know
// ranges (the system's) may print a newer home.
TEST(JdkHomeFromOutput, HomeAboveTheMaximumIsTurnedAway) {
  // The line break that ends the output is not part of the home, but the closing slash is kept.
  const std::string jdk21 = "/usr/lib/jvm/jdk-21.0.2/\n";
  const std::string jdk25 = "/usr/lib/jvm/jdk-25/\n";
  EXPECT_EQ(jdkHomeFromOutput(jdk21, 17, std::nullopt, false), "/usr/lib/jvm/jdk-21.0.2/");
  EXPECT_EQ(jdkHomeFromOutput(jdk21, 17, 21, false), "/usr/lib/jvm/jdk-21.0.2/");
  EXPECT_EQ(jdkHomeFromOutput(jdk25, 17, std::nullopt, false), "/usr/lib/jvm/jdk-25/");
  EXPECT_EQ(jdkHomeFromOutput(jdk25, 17, 21, false), std::nullopt);
  EXPECT_EQ(jdkHomeFromOutput(jdk21, 17, 20, false), std::nullopt);
}

// A printed home is judged by its release file: the folder's name counts
// only where the home has no release file that tells its version.
TEST(JdkHomeFromOutput, VersionComesFromTheReleaseFile) {
  const std::string eleven = "JAVA_VERSION=\"11.0.2\"\n";
  // Built from a list of characters because the bytes include zeros: made from a string literal,
  // the text would end at the first one.
  const std::string junk{'\x7f', 'E', 'L', 'F', '\0', '\x01', '\xff', '=', '\n', '\0'};
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
  // open of the release file would hang the test. The assertion leaves only this lambda when it
  // fails, not the test.
  const std::function<void(const fs::path&)> fifo = [](const fs::path& file) {
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
  };
  // Where the version found is 8 the expected answer is the home's "jre" folder, otherwise the
  // home itself, so the answer shows which source was believed. In the "huge" case the file starts
  // with a valid 11.0.2 but runs to over a mebibyte; "jre" as the answer means it was passed over
  // for the folder's name. The "readable" case has the same first line alone, and there 11 wins.
  const struct {
    const char* name;
    const char* folder;
    std::variant<std::string, std::function<void(const fs::path&)>> release;  // its bytes, or how it is made
    std::int32_t required;
    std::optional<std::string> chosen;  // below the home; nothing: turned away
  } cases[] = {
      {"SDKMAN's Temurin", ".sdkman/candidates/java/17.0.15-tem", "JAVA_VERSION=\"17.0.15\"\n", 17, ""},
      {"SDKMAN's Temurin for 21", ".sdkman/candidates/java/17.0.15-tem", "JAVA_VERSION=\"17.0.15\"\n", 21,
       std::nullopt},
      {"hyphen and space above the home", "first-last/My JDKs/jdk17", "JAVA_VERSION=\"17.0.15\"\n", 17, ""},
      {"Azul", "zulu17", "IMPLEMENTOR=\"Azul Systems, Inc.\"\nJAVA_VERSION=\"17.0.15\"\n", 17, ""},
      {"GraalVM", "graalvm-jdk-17", "JAVA_VERSION=\"17.0.15\"\n", 17, ""},
      {"BellSoft for 21", "bellsoft-java17-amd64", "JAVA_VERSION=\"17.0.15\"\n", 21, std::nullopt},
      {"a 17 named as a 21", "jdk-21.0.2", "JAVA_VERSION=\"17.0.15\"\r\n", 21, std::nullopt},
      {"a 17 named as a 21 for 17", "jdk-21.0.2", "JAVA_VERSION=\"17.0.15\"\r\n", 17, ""},
      {"Java 8 in its jre folder", "zulu8", "JAVA_VERSION=\"1.8.0_392\"\n", 8, "jre"},
      // A release file that tells nothing: the path's "jdk1.8" counts, as
      // for a home without one; an eleven read from the file would win.
      {"no release file", "jdk1.8.0_392.jdk", [](const fs::path&) {}, 8, "jre"},
      {"no JAVA_VERSION", "jdk1.8.0_392.jdk", "IMPLEMENTOR=\"Oracle Corporation\"\n", 8, "jre"},
      {"JAVA_VERSION without a number", "jdk1.8.0_392.jdk", "JAVA_VERSION=\"ea\"\n", 8, "jre"},
      {"binary bytes", "jdk1.8.0_392.jdk", junk, 8, "jre"},
      {"huge", "jdk1.8.0_392.jdk", eleven + std::string(1 << 20, '#'), 8, "jre"},
      {"FIFO", "jdk1.8.0_392.jdk", fifo, 8, "jre"},
      {"link to /dev/zero", "jdk1.8.0_392.jdk", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }, 8,
       "jre"},
      {"folder", "jdk1.8.0_392.jdk", [](const fs::path& file) { fs::create_directories(file); }, 8, "jre"},
      {"readable", "jdk1.8.0_392.jdk", eleven, 8, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew in each round, since several cases use the same folder name and need different
    // things at the release path.
    const test_support::TemporaryFolder temp("java_search_test");
    const fs::path home = temp.path() / c.folder;
    fs::create_directories(home);
    if (const auto* bytes = std::get_if<std::string>(&c.release)) {
      test_support::writeBytes(home / "release", *bytes);
    } else {
      std::get<std::function<void(const fs::path&)>>(c.release)(home / "release");
    }
    const std::string printed = home.string() + "/";
    // An empty text stands for the home as printed, slash included, while an absent one means that
    // no home is chosen. No "jre" folder is created, so that answer does not depend on one being
    // there.
    const auto chosen = c.chosen ? std::optional(c.chosen->empty() ? printed : printed + *c.chosen) : std::nullopt;
    EXPECT_EQ(jdkHomeFromOutput(printed + "\n", c.required, std::nullopt, false), chosen);
  }
}

// Only the "java version" wording yields a text; the "openjdk version" line gives nothing. An
// opening quote without its closing one is an error, not an absent version.
TEST(JreVersionText, ReadsTheQuotedVersion) {
  EXPECT_EQ(jreVersionText("java version \"1.8.0_151\"\nJava(TM) SE Runtime Environment"), "1.8.0_151");
  EXPECT_EQ(jreVersionText("openjdk version \"17.0.15\" 2025-04-15"), std::nullopt);
  EXPECT_THROW(jreVersionText("java version \"1.8.0_151"), platform::Exception);
}

}  // namespace
