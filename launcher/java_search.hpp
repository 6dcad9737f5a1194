#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "java_version_text.hpp"

// Below this, a required version is raised to it.
inline constexpr std::int32_t kMinimumVersion = java_version_text::kOldestMajor;

using java_version_text::extractMajorVersion;

// Whether a found major version meets the required one (at least it, or
// exactly it in JNLP mode) and is not above the maximum, when there is one.
bool versionQualifies(std::int32_t found, std::int32_t required, std::optional<std::int32_t> maximum, bool jnlpMode);

// The version text after "java version \"" in a java -version report;
// nothing without the marker. Throws platform::Exception when the closing
// quote is missing.
std::optional<std::string> jreVersionText(const std::string& report);

// The home that java_home printed, when its version qualifies; below Java 9,
// its "jre" folder. The version is the JAVA_VERSION of the home's release
// file; only for a home without one is it read from the printed path (after
// "jdk1." or the first "-"), and then platform::Exception is thrown when no
// "/" follows the version.
std::optional<std::string> jdkHomeFromOutput(const std::string& printed, std::int32_t requiredVersion,
                                             std::optional<std::int32_t> maximumVersion, bool jnlpMode);

// The version specification java_home gets: "1.8+", or "1.8" in JNLP mode;
// "17..21" for a range outside JNLP mode.
std::string javaHomeSpec(std::int32_t requiredVersion, std::optional<std::int32_t> maximumVersion, bool jnlpMode);

// The home of an installed Java of the required version, not above the
// maximum major version when one is given, or nothing.
std::optional<std::string> findJavaDylib(const std::optional<std::string>& versionText,
                                         std::optional<std::int32_t> maximumVersion, bool jrePreferred,
                                         bool jdkPreferred, bool jnlpMode);
std::optional<std::string> findJREDylib(std::int32_t requiredVersion, std::optional<std::int32_t> maximumVersion,
                                        bool jnlpMode);
std::optional<std::string> findJDKDylib(std::int32_t requiredVersion, std::optional<std::int32_t> maximumVersion,
                                        bool jnlpMode);
