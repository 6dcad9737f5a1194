#include "jvm_catalog.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <set>
#include <system_error>
#include <utility>

#include "platform/environment.hpp"
#include "platform/java_release.hpp"

namespace jvm_catalog {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kVersionSeparators = "._-+";
constexpr std::string_view kRangeSeparator = "..";
// Where installers keep the JDKs of one user, below the home folder.
constexpr std::array<const char*, 6> kInstallerFolders = {
    ".sdkman/candidates/java",          // SDKMAN
    ".jdks",                            // IntelliJ IDEA
    ".asdf/installs/java",              // asdf
    ".local/share/mise/installs/java",  // mise
    ".jbang/cache/jdks",                // jbang
    ".gradle/jdks",                     // Gradle's toolchains
};

// Digits only and within range; anything else is no number.
std::optional<std::uint32_t> wholeNumber(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so "17x" leaves a rest and is
  // refused, as are empty text and 4294967296, which is over 32 bits.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Before Java 9 the major version came second: "1.8" is Java 8.
void dropLegacyPrefix(Version& version) {
  // A lone "1" stays, as dropping it would leave no parts. 1.8.0_392 arrives as 1, 8, 0, 392 and
  // leaves as 8, 0, 392.
  if (version.parts.size() > 1 && version.parts.front() == 1) version.parts.erase(version.parts.begin());
}

std::uint32_t partAt(const Version& version, std::size_t index) {
  return index < version.parts.size() ? version.parts[index] : 0;
}

// Dot-separated whole numbers, "1.x" read as x.
std::optional<Version> specVersion(std::string_view text) {
  Version version;
  while (true) {
    const std::size_t dot = text.find('.');
    const auto value = wholeNumber(text.substr(0, dot));
    // An empty part is no number, so "17.", ".17" and an empty text are all refused.
    if (!value) return std::nullopt;
    version.parts.push_back(*value);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  dropLegacyPrefix(version);
  return version;
}

// Whether `version`, cut to as many parts as `limit` has, is above it: 21.0.5
// is not above 21, 22 is.
bool startsAbove(const Version& version, const Version& limit) {
  for (std::size_t i = 0; i < limit.parts.size(); ++i) {
    // The first differing part decides. Against a limit of 21.0.3, 21.0.5 is above at the third
    // part, while 20.9 is settled as below at the first.
    if (partAt(version, i) != limit.parts[i]) return partAt(version, i) > limit.parts[i];
  }
  return false;
}

// Follows symbolic links. One execute bit of any kind is enough; whether the current user may run
// the file is not asked.
bool isExecutableFile(const fs::path& path) {
  std::error_code error;
  const auto status = fs::status(path, error);
  if (error || !fs::is_regular_file(status)) return false;
  constexpr auto kAnyExecute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (status.permissions() & kAnyExecute) != fs::perms::none;
}

// The path settles equal versions, so the order does not depend on how the folders were listed.
bool higherFirst(const Home& a, const Home& b) {
  if (const auto order = a.version <=> b.version; order != 0) return order > 0;
  return a.path < b.path;
}

// Checks `candidate` once per canonical path.
void addHome(const fs::path& candidate, std::set<fs::path>& seen, std::vector<Home>& homes) {
  std::error_code error;
  const fs::path canonical = fs::canonical(candidate, error);
  // Candidates that turn out not to be homes are remembered too, so a second link to the same
  // folder costs no further reads.
  if (error || !seen.insert(canonical).second) return;
  if (auto home = readHome(canonical)) homes.push_back(std::move(*home));
}

void addHomesIn(const fs::path& folder, std::set<fs::path>& seen, std::vector<Home>& homes) {
  std::error_code error;
  fs::directory_iterator entries(folder, fs::directory_options::skip_permission_denied, error);
  if (error) return;
  // An error while advancing turns the iterator into the end one, so the loop stops and keeps the
  // homes found so far.
  for (const fs::directory_iterator end{}; entries != end; entries.increment(error)) {
    addHome(entries->path(), seen, homes);
  }
}

// The entries of `folder` whose names start with `prefix`, each itself a
// home or a folder of them.
void addEntries(const fs::path& folder, std::string_view prefix, std::vector<fs::path>& folders) {
  std::error_code error;
  fs::directory_iterator entries(folder, fs::directory_options::skip_permission_denied, error);
  if (error) return;
  for (const fs::directory_iterator end{}; entries != end; entries.increment(error)) {
    if (entries->path().filename().string().starts_with(prefix)) folders.push_back(entries->path());
  }
}

}  // namespace

// Compares up to the longer length with missing parts as 0, so 21 equals 21.0.0 and 21.0.1 is
// above 21. The header's == is built on this, which keeps the two consistent.
std::strong_ordering operator<=>(const Version& a, const Version& b) {
  const std::size_t count = std::max(a.parts.size(), b.parts.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (const auto order = partAt(a, i) <=> partAt(b, i); order != 0) return order;
  }
  return std::strong_ordering::equal;
}

std::optional<Version> parseVersion(std::string_view text) {
  Version version;
  while (true) {
    const std::size_t separator = text.find_first_of(kVersionSeparators);
    const std::string_view part = text.substr(0, separator);
    // The search finds nothing when the part is all digits; the minimum then takes the whole part.
    const auto digits = std::min(part.find_first_not_of("0123456789"), part.size());
    // Ends the version but keeps the parts before it: "21-ea" gives 21, and "17.0.15+6" gives 17,
    // 0, 15, 6.
    if (digits == 0) break;
    const auto value = wholeNumber(part.substr(0, digits));
    // A number too large for 32 bits refuses the whole text, rather than leaving a shortened
    // version that would sort wrongly.
    if (!value) return std::nullopt;
    version.parts.push_back(*value);
    if (separator == std::string_view::npos) break;
    text.remove_prefix(separator + 1);
  }
  if (version.parts.empty()) return std::nullopt;
  dropLegacyPrefix(version);
  return version;
}

std::optional<Spec> parseSpec(std::string_view text) {
  Spec spec;
  // Looked for before the suffixes, so "17+..21" is refused: "17+" is not a plain version. The
  // ends are not compared, and "21..17" parses but matches nothing, as whatever reaches 21 is
  // above 17.
  if (const std::size_t dots = text.find(kRangeSeparator); dots != std::string_view::npos) {
    const auto lowest = specVersion(text.substr(0, dots));
    const auto highest = specVersion(text.substr(dots + kRangeSeparator.size()));
    if (!lowest || !highest) return std::nullopt;
    return Spec{*lowest, Spec::Kind::range, *highest};
  }
  if (text.ends_with('+') || text.ends_with('*')) {
    spec.kind = text.back() == '+' ? Spec::Kind::atLeast : Spec::Kind::prefix;
    text.remove_suffix(1);
  }
  auto version = specVersion(text);
  if (!version) return std::nullopt;
  spec.version = std::move(*version);
  return spec;
}

bool matches(const Spec& spec, const Version& version) {
  switch (spec.kind) {
    case Spec::Kind::atLeast:
      return version >= spec.version;
    case Spec::Kind::range:
      // The lower end compares in full but the upper one only by its own parts, so 17..21 takes
      // 21.0.5, which a plain comparison with 21 would leave out.
      return version >= spec.version && !startsAbove(version, spec.highest);
    case Spec::Kind::prefix:
      break;
  }
  // A part the version lacks counts as 0, so the spec 17.0 matches a plain 17, but 17.0.1 does
  // not.
  for (std::size_t i = 0; i < spec.version.parts.size(); ++i) {
    if (spec.version.parts[i] != partAt(version, i)) return false;
  }
  return true;
}

std::optional<Home> readHome(const fs::path& folder) {
  if (!isExecutableFile(folder / "bin" / "java")) return std::nullopt;
  auto release = platform::readJavaRelease(folder.string());
  if (!release || !release->javaVersion) return std::nullopt;
  auto version = parseVersion(*release->javaVersion);
  if (!version) return std::nullopt;
  return Home{folder, std::move(*release->javaVersion), std::move(release->implementor).value_or(""),
              std::move(release->osArch).value_or(""), std::move(*version)};
}

std::vector<fs::path> scanFolders(const char* overrideList, const char* homeDirectory, const char* javaHome) {
  std::vector<fs::path> folders;
  if (overrideList != nullptr) {
    std::string_view list(overrideList);
    while (!list.empty()) {
      const std::size_t colon = list.find(':');
      if (const auto folder = list.substr(0, colon); !folder.empty()) folders.emplace_back(folder);
      list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
    }
    return folders;
  }
  // Distributions' packages (Debian's and Fedora's /usr/lib/jvm), Oracle's
  // /usr/java, archives unpacked into /opt, /opt/java (Temurin's container
  // images) and folders of them such as /opt/jdks.
  folders = {"/usr/lib/jvm", "/usr/java", "/opt", "/opt/java"};
  addEntries("/opt", "jdk", folders);
  if (homeDirectory != nullptr && *homeDirectory != '\0') {
    const fs::path home(homeDirectory);
    for (const char* installer : kInstallerFolders) folders.push_back(home / installer);
    // Older Gradle unpacked each JDK into a folder of its own there.
    addEntries(home / ".gradle/jdks", "", folders);
  }
  if (javaHome != nullptr && *javaHome != '\0') folders.emplace_back(javaHome);
  return folders;
}

std::vector<fs::path> environmentScanFolders() {
  const auto overrideList = platform::environmentVariable("JAVA_HOME_SCAN_DIRS");
  const auto homeDirectory = platform::environmentVariable("HOME");
  const auto javaHome = platform::environmentVariable("JAVA_HOME");
  const auto text = [](const std::optional<std::string>& value) { return value ? value->c_str() : nullptr; };
  return scanFolders(text(overrideList), text(homeDirectory), text(javaHome));
}

std::vector<Home> findHomes(const std::vector<fs::path>& folders) {
  std::set<fs::path> seen;
  std::vector<Home> homes;
  for (const auto& folder : folders) {
    // The folder itself may be a home, as /opt/jdk-21 is, or hold homes as children, so both are
    // tried. The shared set keeps a home reached through several folders or links from being
    // listed twice.
    addHome(folder, seen, homes);
    addHomesIn(folder, seen, homes);
  }
  std::sort(homes.begin(), homes.end(), higherFirst);
  return homes;
}

std::vector<Home> matchingHomes(const std::vector<Home>& homes, const Spec& spec) {
  std::vector<Home> matching;
  std::copy_if(homes.begin(), homes.end(), std::back_inserter(matching),
               [&spec](const Home& home) { return matches(spec, home.version); });
  return matching;
}

}  // namespace jvm_catalog
