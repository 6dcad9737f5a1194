#include "java_search.hpp"

#include <cstdint>
#include <string_view>
#include <utility>

#include "launch_error.hpp"
#include "log.hpp"
#include "platform/dynamic_library.hpp"
#include "platform/exception.hpp"
#include "platform/java_release.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"

namespace {

constexpr std::string_view kJREVersionMarker = "java version \"";
constexpr const char* kSystemJavaHomeTool = "/usr/libexec/java_home";
constexpr std::int32_t kHighestVersionWithJre = 8;

// The locator shipped beside the launcher wins over the system's.
std::string javaHomeTool() {
  const std::string executable = platform::executablePath();
  const std::string folder = executable.substr(0, executable.rfind('/') + 1);
  const std::string beside = platform::appendPathComponent(folder, "java_home");
  return platform::fileKind(beside) == platform::FileKind::regular ? beside : kSystemJavaHomeTool;
}

std::string trimWhitespace(const std::string& text) {
  constexpr std::string_view kWhitespace = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(kWhitespace);
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(kWhitespace);
  return text.substr(first, last - first + 1);
}

// The JAVA_VERSION of the runtime's own release file, when it has one from
// which a major version reads: what the runtime is, whatever its folder is
// called. A relative home would be read against the working directory.
std::optional<std::string> releaseVersionText(const std::string& home) {
  if (!home.starts_with('/')) return std::nullopt;
  auto release = platform::readJavaRelease(home);
  if (!release || extractMajorVersion(release->javaVersion) == 0) return std::nullopt;
  return std::move(release->javaVersion);
}

// For a home without a release file: the text after "jdk1." ("1.8.0_151.jdk")
// or after the path's first "-" up to the next "/"; nothing when neither is
// there. Throws platform::Exception when no "/" follows.
std::optional<std::string> pathVersionText(const std::string& printed) {
  std::size_t start = std::string::npos;
  if (const auto jdk = printed.find("jdk1."); jdk != std::string::npos) {
    start = jdk + 3;
  } else if (const auto dash = printed.find('-'); dash != std::string::npos) {
    start = dash + 1;
  }
  if (start == std::string::npos) return std::nullopt;
  const auto slash = printed.find('/', start);
  if (slash == std::string::npos) {
    throw platform::Exception("JDKSearchError", "no \"/\" after the version in \"" + printed + "\"");
  }
  return printed.substr(start, slash - start);
}

// A search that could not even run its tool says nothing about which Java is
// installed: the launch stops with the cause instead of reporting no match.
void stopOnOwnFailure(const platform::Exception& error) {
  if (error.name() == platform::kProcessSystemFailure) {
    raiseLaunchError("The search for a Java runtime failed: " + error.reason());
  }
}

}  // namespace

bool versionQualifies(std::int32_t found, std::int32_t required, std::optional<std::int32_t> maximum, bool jnlpMode) {
  // The maximum itself still passes, and the check holds in both modes. With required 8 and
  // maximum 11, outside JNLP mode, 11 passes and 17 does not.
  if (maximum && found > *maximum) return false;
  return jnlpMode ? found == required : found >= required;
}

std::optional<std::string> jreVersionText(const std::string& report) {
  const auto marker = report.find(kJREVersionMarker);
  if (marker == std::string::npos) return std::nullopt;
  const auto start = marker + kJREVersionMarker.size();
  const auto end = report.find('"', start);
  if (end == std::string::npos) {
    throw platform::Exception("JRESearchError", "no closing quote after \"java version\"");
  }
  return report.substr(start, end - start);
}

std::optional<std::string> findJREDylib(std::int32_t requiredVersion, std::optional<std::int32_t> maximumVersion,
                                        bool jnlpMode) {
  // A system without the plug-in has no JRE to ask: no search, and no failed
  // one in the log.
  const auto home = platform::browserPluginRuntimeHome();
  if (!home) return std::nullopt;
  try {
    const auto tool = platform::appendPathComponent(*home, "bin/java");
    const auto output = platform::runProcess(tool, {"-version"});
    std::int32_t found = 0;
    if (const auto versionText = jreVersionText(output.standardError)) {
      found = extractMajorVersion(versionText);
      Log("Found a Java %@ JRE", *versionText);
      Log("Looks like major version %d", found);
    }
    if (!versionQualifies(found, requiredVersion, maximumVersion, jnlpMode)) return std::nullopt;
    Log("JRE version qualifies");
    return home;
  } catch (const platform::Exception& error) {
    Log("JRE search exception: '%@'", error.reason());
    stopOnOwnFailure(error);
    return std::nullopt;
  }
}

std::optional<std::string> jdkHomeFromOutput(const std::string& printed, std::int32_t requiredVersion,
                                             std::optional<std::int32_t> maximumVersion, bool jnlpMode) {
  const std::string home = trimWhitespace(printed);
  auto versionText = releaseVersionText(home);
  if (!versionText) versionText = pathVersionText(printed);
  std::int32_t found = 0;
  if (versionText) {
    found = extractMajorVersion(versionText);
    Log("Found a Java %@ JDK", *versionText);
    Log("Looks like major version %d", found);
  }
  if (!versionQualifies(found, requiredVersion, maximumVersion, jnlpMode)) return std::nullopt;
  Log("JDK version qualifies");
  return found > kHighestVersionWithJre ? home : platform::appendPathComponent(home, "jre");
}

std::string javaHomeSpec(std::int32_t requiredVersion, std::optional<std::int32_t> maximumVersion, bool jnlpMode) {
  // An exact version needs no ceiling: it is never above the maximum.
  if (maximumVersion && !jnlpMode) return platform::format("%i..%i", requiredVersion, *maximumVersion);
  return platform::format("1.%i%@", requiredVersion, jnlpMode ? "" : "+");
}

std::optional<std::string> findJDKDylib(std::int32_t requiredVersion, std::optional<std::int32_t> maximumVersion,
                                        bool jnlpMode) {
  try {
    const auto spec = javaHomeSpec(requiredVersion, maximumVersion, jnlpMode);
    const auto output = platform::runProcess(javaHomeTool(), {"-v", spec});
    if (output.standardError.find("Unable") != std::string::npos) {
      Log("No matching JDK found.");
      return std::nullopt;
    }
    return jdkHomeFromOutput(output.standardOutput, requiredVersion, maximumVersion, jnlpMode);
  } catch (const platform::Exception& error) {
    Log("JDK search exception: '%@'", error.reason());
    stopOnOwnFailure(error);
    return std::nullopt;
  }
}

std::optional<std::string> findJavaDylib(const std::optional<std::string>& versionText,
                                         std::optional<std::int32_t> maximumVersion, bool jrePreferred,
                                         bool jdkPreferred, bool jnlpMode) {
  Log("Searching for a JRE.");
  std::int32_t required = extractMajorVersion(versionText);
  // A missing or unreadable version arrives here as 0 and becomes 7. A maximum below 7 then leaves
  // no version that can qualify.
  if (required < kMinimumVersion) {
    Log("Required JVM must be at least ver. 7.");
    required = kMinimumVersion;
  }
  if (maximumVersion) {
    Log("Searching for a Java %d to %d", required, *maximumVersion);
  } else {
    Log("Searching for a Java %d", required);
  }

  if (jdkPreferred) {
    Log("A JDK is preferred; will not search for a JRE.");
  } else if (auto home = findJREDylib(required, maximumVersion, jnlpMode)) {
    return home;
  } else {
    Log("No matching JRE found.");
  }

  // With both preferences set, neither search runs and the result is empty.
  if (jrePreferred) {
    Log("A JRE is preferred; will not search for a JDK.");
  } else if (auto home = findJDKDylib(required, maximumVersion, jnlpMode)) {
    return home;
  } else {
    Log("No matching JDK found.");
  }

  Log("No matching JRE or JDK found.");
  return std::nullopt;
}
