#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jvm_catalog {

// Numeric version components; missing trailing components count as 0, so
// "21" and "21.0.0" are the same version.
struct Version {
  std::vector<std::uint32_t> parts;

  friend std::strong_ordering operator<=>(const Version& a, const Version& b);
  friend bool operator==(const Version& a, const Version& b) { return (a <=> b) == 0; }
};

// A JAVA_VERSION value ("17.0.15", "1.8.0_392", "21-ea") as numbers: parts
// split on '.', '_', '-', '+', each reduced to its leading digits, ending at
// the first part without any; the old "1." prefix dropped (1.8.0_392 is
// 8.0.392). Nothing when the text does not start with a number.
std::optional<Version> parseVersion(std::string_view text);

// "11" or "17*" ask for versions starting with those components, "11+" for
// that version or later, "17..21" for that version or later up to any
// version starting with the second ("21.0.5" included, "22" not).
struct Spec {
  enum class Kind { prefix, atLeast, range };
  Version version;
  Kind kind = Kind::prefix;
  Version highest;  // the range's end
};

// Dot-separated numbers with an optional '*' or '+' at the end ("1.8",
// "1.11+", "17*", "11.0.2"), or two of them without '*' or '+' joined by
// ".." ("17..21", "1.8..11"); "1.x" means x. Nothing for anything else.
std::optional<Spec> parseSpec(std::string_view text);
bool matches(const Spec& spec, const Version& version);

struct Home {
  std::filesystem::path path;  // canonical
  std::string javaVersion;     // as the release file writes it
  std::string implementor;     // empty when the release file has none
  std::string osArch;          // empty when the release file has none
  Version version;
};

// The home at `folder` when it holds a `release` file with a usable
// JAVA_VERSION, read as the launcher reads it, and an executable bin/java.
std::optional<Home> readHome(const std::filesystem::path& folder);

// The folders to scan: `overrideList` (colon-separated) when given, else the
// usual install places: the system's, the installers' below `homeDirectory`
// (SDKMAN, IntelliJ IDEA, asdf, mise, jbang, Gradle) and `javaHome`, each
// only when it is given.
std::vector<std::filesystem::path> scanFolders(const char* overrideList, const char* homeDirectory,
                                               const char* javaHome);

// The folders to scan for this process: scanFolders of its variables
// JAVA_HOME_SCAN_DIRS, HOME and JAVA_HOME.
std::vector<std::filesystem::path> environmentScanFolders();

// Every home that is one of `folders` or a direct child of one, each once
// however many paths lead to it, highest version first (ties by path).
// Folders that are missing or unreadable are skipped.
std::vector<Home> findHomes(const std::vector<std::filesystem::path>& folders);

// The homes matching `spec`, in the given order.
std::vector<Home> matchingHomes(const std::vector<Home>& homes, const Spec& spec);

}  // namespace jvm_catalog
