/*
 * Turns version texts into major versions in two ways. The lenient readers, extractMajorVersion
 * and readJvmVersion, take what digits they find and give 0 rather than fail. The checking ones,
 * checkJvmVersion and checkMaximumVersion, pass each version through strictMajor and return a
 * problem phrase when a text is malformed or its major out of bounds. Both ways end in
 * leadingNumber, so an oversized number reads as the same value in either.
 */
#include "java_version_text.hpp"

#include <algorithm>
#include <climits>
#include <vector>

namespace java_version_text {

namespace {

constexpr std::string_view kVersionCharacters = "0123456789.";
constexpr std::string_view kRangeSeparator = "..";
constexpr int kDecimalBase = 10;

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The number the leading ASCII digits form, INT32_MAX beyond 32 bits.
std::int32_t leadingNumber(std::string_view text) {
  std::int64_t number = 0;
  for (const char c : text) {
    if (!isAsciiDigit(c)) break;
    number = number * kDecimalBase + (c - '0');
    // Tested after each digit, so the 64-bit number is at most INT32_MAX before it is multiplied
    // and cannot overflow, however long the digits run.
    if (number > INT32_MAX) return INT32_MAX;
  }
  return static_cast<std::int32_t>(number);
}

// Dot-separated numbers, none with a leading zero: its major version, the
// second number after a first "1", else the first; nothing for any other
// text.
std::optional<std::int32_t> strictMajor(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  for (const auto part : parts) {
    // An empty part comes from an empty text, a dot at either end or two dots in a row: "17."
    // splits into "17" and "", and is refused.
    if (part.empty() || !std::all_of(part.begin(), part.end(), isAsciiDigit)) return std::nullopt;
    if (part.size() > 1 && part.front() == '0') return std::nullopt;
  }
  // "1.8" gives 8 and "11.0.2" gives 11, while a lone "1" has no second part and stays 1.
  return leadingNumber(parts.size() > 1 && parts.front() == "1" ? parts[1] : parts.front());
}

std::string majorProblem(std::int32_t major) {
  if (major < kOldestMajor) {
    return "names Java " + std::to_string(major) + "; the oldest Java the launcher starts is " +
           std::to_string(kOldestMajor);
  }
  if (major > kNewestMajor)
    return "names a Java version above " + std::to_string(kNewestMajor) + ", the newest it takes";
  return {};
}

}  // namespace

std::int32_t extractMajorVersion(const std::optional<std::string>& text) {
  if (!text) return 0;
  const auto first = text->find_first_of(kVersionCharacters);
  if (first == std::string::npos) return 0;
  const auto last = text->find_last_of(kVersionCharacters);
  // Runs from the first to the last digit or dot, so other characters in between stay: "17-ea.1"
  // is kept whole, and leadingNumber then stops at the "-".
  std::string_view kept(text->data() + first, last - first + 1);
  if (kept.starts_with("1.")) kept.remove_prefix(2);
  return leadingNumber(kept.substr(0, kept.find('.')));
}

Requirement readJvmVersion(const std::optional<std::string>& text) {
  // The whole text serves for the minimum even with a range: "17..21" is cut at its first dot and
  // gives 17.
  Requirement requirement{.minimum = extractMajorVersion(text), .maximum = std::nullopt};
  if (!text) return requirement;
  const auto separator = text->find(kRangeSeparator);
  if (separator == std::string::npos) return requirement;
  const std::int32_t end = extractMajorVersion(text->substr(separator + kRangeSeparator.size()));
  // An end without a readable version, as in "17..", gives 0 and leaves the range open instead of
  // capping it at 0.
  if (end > 0) requirement.maximum = end;
  return requirement;
}

CheckedRequirement checkJvmVersion(std::string_view text) {
  const std::string form =
      "takes a Java version of ASCII digits and dots, such as 17, 17+, 1.8 or 17..21, without "
      "blanks, prefixes or leading zeros";
  CheckedRequirement checked;
  std::optional<std::int32_t> minimum;
  std::optional<std::int32_t> maximum;
  if (const auto separator = text.find(kRangeSeparator); separator != std::string_view::npos) {
    minimum = strictMajor(text.substr(0, separator));
    maximum = strictMajor(text.substr(separator + kRangeSeparator.size()));
    // A bad end refuses the whole range, so the single test of minimum below covers both halves.
    if (!maximum) minimum.reset();
  } else {
    minimum = strictMajor(text.ends_with('+') ? text.substr(0, text.size() - 1) : text);
  }
  if (!minimum) {
    checked.problem = form;
    return checked;
  }
  checked.requirement = {.minimum = *minimum, .maximum = maximum};
  checked.problem = majorProblem(*minimum);
  if (checked.problem.empty() && maximum) {
    // The end is known to be at least the start here, and the start at least kOldestMajor, so
    // majorProblem can only object to an end above kNewestMajor.
    checked.problem = *maximum < *minimum ? "ends its range below its start" : majorProblem(*maximum);
  }
  return checked;
}

CheckedMajor checkMaximumVersion(std::string_view text) {
  // Dots are ruled out first because strictMajor would take "1.8" as 8.
  const bool plainNumber = !text.empty() && text.find('.') == std::string_view::npos;
  const auto major = plainNumber ? strictMajor(text) : std::nullopt;
  if (!major) return {.major = 0, .problem = "takes a major Java version, such as 21"};
  if (*major > kNewestMajor)
    return {.major = *major, .problem = "takes a major Java version up to " + std::to_string(kNewestMajor)};
  return {.major = *major, .problem = {}};
}

}  // namespace java_version_text
