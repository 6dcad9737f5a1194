#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The Java version texts of a bundle: JVMVersion ("17", "1.8+", "17..21")
// and JVMMaximumVersion ("21"). The launcher reads whatever a bundle holds,
// leniently, as bundles have always been read; make-bundle takes only texts
// that every reader, the launcher and java_home included, reads as it does.
namespace java_version_text {

// The oldest Java the launcher starts: a lower requirement is raised to it.
inline constexpr std::int32_t kOldestMajor = 7;
// The newest major version make-bundle takes. Java gains two major versions
// a year (25 came out in 2025), so 999 stays ahead for centuries, while a
// larger number is a typing error or an attempt at an overflow.
inline constexpr std::int32_t kNewestMajor = 999;

// The major version of a version text: 1.8 gives 8, 11.0.2 gives 11, 17-ea
// gives 17; the characters around the digits and dots are ignored. 0 when
// none can be read; a number beyond 32 bits reads as INT32_MAX.
std::int32_t extractMajorVersion(const std::optional<std::string>& text);

// What a JVMVersion asks for: a major version and, for a range, the major
// version of its end.
struct Requirement {
  std::int32_t minimum = 0;
  std::optional<std::int32_t> maximum;
  bool operator==(const Requirement&) const = default;
};

// The launcher's reading: the minimum as extractMajorVersion reads the whole
// text, and, when ".." is followed by a readable version, its major version
// as the maximum.
Requirement readJvmVersion(const std::optional<std::string>& text);

// make-bundle's reading, or why it refuses the text: a phrase that follows
// the option's name ("takes ...", "names ..."), empty when the text is taken.
struct CheckedRequirement {
  Requirement requirement;
  std::string problem;
};
// A version of ASCII digits and dots with an optional "+" ("17", "17+",
// "1.8", "11.0.2"), or a range of two such versions without "+" ("17..21");
// numbers without leading zeros, majors from kOldestMajor to kNewestMajor,
// the end of a range not below its start.
CheckedRequirement checkJvmVersion(std::string_view text);

struct CheckedMajor {
  std::int32_t major = 0;
  std::string problem;
};
// A major version alone, ASCII digits without leading zeros, at most
// kNewestMajor: how JVMMaximumVersion is written.
CheckedMajor checkMaximumVersion(std::string_view text);

}  // namespace java_version_text
