/*
 * Checks the reading of a Java home's release file in two steps: the parsing of its KEY=value
 * text, and the reading from disk, which must give up at once on anything but a regular file of
 * bounded size. The disk cases put something at the path release in a fresh folder, read it
 * through the home's path, and compare whether a release came back and which version it holds.
 */
#include "platform/java_release.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/files.hpp"
#include "support/temporary_folder.hpp"

namespace {

namespace fs = std::filesystem;

TEST(ReleaseFile, ReadsExactKeysQuotedOrNot) {
  // JAVA_RUNTIME_VERSION and JAVA_VERSION_DATE come first, so a search that matched part of a key
  // could return their values. Line ends are mixed, one value has no quotes, and the last line has
  // no newline.
  const auto info = platform::parseJavaRelease(
      "JAVA_RUNTIME_VERSION=\"17.0.15+6-Debian\"\r\n"
      "JAVA_VERSION_DATE=\"2025-04-15\"\r\n"
      "JAVA_VERSION=\"17.0.15\"\r\n"
      "IMPLEMENTOR_VERSION=\"Temurin-17\"\n"
      "IMPLEMENTOR=Debian\n"
      "no equals sign here\n"
      "OS_ARCH=\"aarch64\"");
  EXPECT_EQ(info.javaVersion, "17.0.15");
  EXPECT_EQ(info.implementor, "Debian");
  EXPECT_EQ(info.osArch, "aarch64");
  EXPECT_FALSE(platform::parseJavaRelease("JAVA_VERSION_DATE=\"2025-04-15\"\n").javaVersion.has_value());
}

// Whatever stands at a home's `release`, the read ends at once: a version
// only from a regular file of real size.
TEST(ReleaseFile, ReadsOnlyARegularFileOfRealSize) {
  constexpr std::size_t kLimit = 64 * 1024;
  // This line has 23 bytes, so the case at the limit adds 65,513 '#' to reach 65,536; one byte
  // more is refused.
  const std::string line = "JAVA_VERSION=\"17.0.15\"\n";
  const std::string junk{'\x7f', 'E', 'L', 'F', '\0', '\x01', '\xff', '\xfe', '=', '\0', '\n'};
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;  // given the release file's path
    bool read;                                  // a release was read
    std::optional<std::string> javaVersion;
  } cases[] = {
      {"plain", [&](const fs::path& f) { test_support::writeBytes(f, line); }, true, "17.0.15"},
      {"missing", [](const fs::path&) {}, false, std::nullopt},
      {"at the limit",
       [&](const fs::path& f) { test_support::writeBytes(f, line + std::string(kLimit - line.size(), '#')); }, true,
       "17.0.15"},
      {"one byte above the limit",
       [&](const fs::path& f) { test_support::writeBytes(f, line + std::string(kLimit - line.size() + 1, '#')); },
       false, std::nullopt},
      {"a sparse gibibyte",
       [&](const fs::path& f) {
         test_support::writeBytes(f, line);
         // The start of the file still holds the valid line, so it is the size of 2^30 bytes that
         // must cause the refusal.
         fs::resize_file(f, std::uintmax_t{1} << 30U);
       },
       false, std::nullopt},
      {"binary bytes", [&](const fs::path& f) { test_support::writeBytes(f, junk); }, true, std::nullopt},
      {"the key among binary bytes", [&](const fs::path& f) { test_support::writeBytes(f, junk + line + junk); }, true,
       "17.0.15"},
      {"FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, false, std::nullopt},
      {"link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, false, std::nullopt},
      {"folder", [](const fs::path& f) { fs::create_directory(f); }, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test_support::TemporaryFolder home("java_release_test");
    c.make(home.path() / "release");
    for (const std::string& path : {home.path().string(), home.path().string() + "/"}) {
      // With the FIFO in place a blocking open would wait for a writer that never comes, and
      // /dev/zero has no end to read to.
      const auto release = platform::readJavaRelease(path);
      ASSERT_EQ(release.has_value(), c.read) << path;
      if (release) {
        EXPECT_EQ(release->javaVersion, c.javaVersion) << path;
      }
    }
  }
}

}  // namespace
