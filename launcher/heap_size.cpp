/*
 * Rewrites heap limits given as a percentage of physical memory into megabytes, in place; options
 * of another form or out of range stay as they are.
 */
#include "heap_size.hpp"

#include <charconv>
#include <string_view>

#include "platform/format.hpp"
#include "platform/system_info.hpp"

namespace {

constexpr double kLowestHeapPercentage = 1.0;
constexpr double kHighestHeapPercentage = 200.0001;
constexpr double kBytesPerMegabyte = 1000000.0;

// The leading decimal number of the text, as a leading-number parse reads
// it whatever the locale: white space skipped, the rest ignored, 0 without a
// number.
double leadingNumber(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
  if (start == std::string_view::npos) return 0;
  text.remove_prefix(start);
  // from_chars accepts no plus sign, so one is dropped; in "+-5" it stays, which makes the result
  // 0.
  if (text.starts_with('+') && !text.substr(1).starts_with('-')) text.remove_prefix(1);
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() ? value : 0;
}

}  // namespace

void resolveHeapPercentages(std::vector<std::string>& jvmOptions) {
  for (std::string& option : jvmOptions) {
    if (!option.starts_with("-Xmx") || !option.ends_with('%')) continue;
    // "-Xmx50%" has 7 characters, so 2 are taken from position 4: "50". A bare "-Xmx%" gives 0 and
    // is skipped below.
    const double percentage = leadingNumber(std::string_view(option).substr(4, option.size() - 5));
    // Written as a negation so that NaN is skipped too.
    if (!(percentage >= kLowestHeapPercentage && percentage <= kHighestHeapPercentage)) continue;
    const std::int64_t bytes = get_ram_size();
    if (bytes <= 0) continue;
    // With 16000000000 bytes, 50 percent becomes "-Xmx8000m".
    option = platform::format("-Xmx%0.0fm", percentage / 100.0 * static_cast<double>(bytes) / kBytesPerMegabyte);
  }
}

std::int64_t get_ram_size() { return platform::physicalMemory(); }
