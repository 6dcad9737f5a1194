// JVM options, one between each NUL, through the heap-percentage filter
// with memory sizes from unknown to the largest a machine could report.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "heap_size.hpp"
#include "platform/testing/overrides.hpp"

namespace {

bool isPercentage(std::string_view option) { return option.starts_with("-Xmx") && option.ends_with('%'); }

// -Xmx, one or more digits, m.
bool isMegabytes(std::string_view option) {
  // Six is the prefix, one digit and the m. Without this test "-Xmxm" would pass, as all_of is
  // true for no digits.
  if (!option.starts_with("-Xmx") || !option.ends_with('m') || option.size() < 6) return false;
  // Five characters are not digits, four in front and one behind: "-Xmx512m" has eight, which
  // leaves the three of 512.
  const std::string_view digits = option.substr(4, option.size() - 5);
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> options = fuzz::splitOnNul(data, size);
  // Zero stands for unknown memory, where every option must stay as it was; the largest value
  // strains the percentage arithmetic.
  for (const std::int64_t memory :
       {std::int64_t{0}, std::int64_t{17179869184}, std::numeric_limits<std::int64_t>::max()}) {
    platform::testing::overridePhysicalMemory(memory);
    // The filter works in place, so each memory size starts from a new copy and options remains
    // the reference to compare with.
    std::vector<std::string> resolved = options;
    resolveHeapPercentages(resolved);
    fuzz::require(resolved.size() == options.size(), "every option stays");
    for (std::size_t i = 0; i < options.size(); ++i) {
      // An unchanged option passes whatever it is, even a percentage; only a changed one must meet
      // the conditions below.
      if (resolved[i] == options[i]) continue;
      fuzz::require(memory > 0 && isPercentage(options[i]) && isMegabytes(resolved[i]),
                    "only a percentage becomes megabytes, and only with the memory known");
    }
  }
  return 0;
}
