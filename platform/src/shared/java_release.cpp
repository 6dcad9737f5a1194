/*
 * Reads KEY=value lines from the release file in a Java home and keeps three of them.
 * readJavaRelease loads the file under a size cap and hands its text to parseJavaRelease, which
 * leaves a field empty when its key does not occur.
 */
#include "platform/java_release.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include "small_file.hpp"

namespace platform {

namespace {

// Real release files are a few KiB; the cap keeps a stray huge file from
// slowing down every search.
constexpr std::size_t kReleaseFileLimit = 64 * 1024;

// Strips one surrounding pair; the size check keeps a lone quote from counting as both ends.
std::string_view unquoted(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

JavaRelease parseJavaRelease(std::string_view text) {
  JavaRelease release;
  const std::array<std::pair<std::string_view, std::optional<std::string>*>, 3> keys{{
      {"JAVA_VERSION", &release.javaVersion},
      {"IMPLEMENTOR", &release.implementor},
      {"OS_ARCH", &release.osArch},
  }};
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // Consumed before the continue below, so a line without "=" cannot stall the loop.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals);
    for (const auto& [name, field] : keys) {
      // A repeated key overwrites the earlier value.
      if (key == name) *field = std::string(unquoted(line.substr(equals + 1)));
    }
  }
  return release;
}

std::optional<JavaRelease> readJavaRelease(const std::string& home) {
  const auto bytes = detail::readSmallFile(home + (home.ends_with('/') ? "" : "/") + "release", kReleaseFileLimit);
  if (!bytes) return std::nullopt;
  return parseJavaRelease(*bytes);
}

}  // namespace platform
