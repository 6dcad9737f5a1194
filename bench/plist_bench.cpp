// Reading a long JVMOptions array from an Info.plist, XML and binary side by
// side: the parse and the array read, each the median of several runs.
// Prints one line per form: "<form> <entries> <parse ms> <read ms>".
// Usage: plist_bench [entries] [runs]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/plist.hpp"
#include "support/plist_writer.hpp"

namespace {

std::string serialized(uint32_t entries, bool binary) {
  std::vector<std::string> options;
  for (uint32_t i = 0; i < entries; ++i) options.push_back("-Dbench.option" + std::to_string(i) + "=value");
  return test_support::plistBytes({{"JVMOptions", test_support::PlistValue::stringArray(options)}}, binary);
}

double milliseconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const auto entries = static_cast<uint32_t>(argc > 1 ? std::max(1L, std::atol(argv[1])) : 100000L);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  for (const bool binary : {false, true}) {
    const std::string bytes = serialized(entries, binary);
    std::vector<double> parses;
    std::vector<double> reads;
    for (int run = 0; run < runs; ++run) {
      const auto start = std::chrono::steady_clock::now();
      const auto info = platform::PlistDictionary::fromBytes(bytes, "Info.plist");
      const auto parsed = std::chrono::steady_clock::now();
      const auto options = info ? info->stringArray("JVMOptions") : std::nullopt;
      const auto read = std::chrono::steady_clock::now();
      if (!options || options->size() != entries) {
        std::fprintf(stderr, "the %s plist did not read back\n", binary ? "binary" : "XML");
        return 1;
      }
      parses.push_back(milliseconds(start, parsed));
      reads.push_back(milliseconds(parsed, read));
    }
    std::printf("%s %u %.1f %.1f\n", binary ? "binary" : "xml", entries, median(parses), median(reads));
  }
  return 0;
}
