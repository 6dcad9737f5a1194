// Cost of the generated system properties, as the launcher pays it: the first
// run in a fresh process (libraries, name service and caches cold) and the
// median of later runs. Prints "<first µs> <median µs> <properties>".
// Usage: properties_bench <executable inside a bundle> [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "launch_state.hpp"
#include "platform/bundle.hpp"
#include "system_properties.hpp"

namespace {

double microsecondsOfOneRun(const platform::Bundle& bundle, std::size_t& count) {
  LaunchState state{.bundle = bundle};
  const auto start = std::chrono::steady_clock::now();
  addSystemProperties(state);
  const auto end = std::chrono::steady_clock::now();
  count = state.systemArguments.size();
  return std::chrono::duration<double, std::micro>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <executable inside a bundle> [runs]\n", argv[0]);
    return 2;
  }
  const platform::Bundle bundle = platform::Bundle::forExecutable(argv[1]);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  std::size_t count = 0;
  const double first = microsecondsOfOneRun(bundle, count);
  std::vector<double> later;
  for (int i = 0; i < runs; ++i) later.push_back(microsecondsOfOneRun(bundle, count));
  std::nth_element(later.begin(), later.begin() + static_cast<long>(later.size() / 2), later.end());
  std::printf("%.1f %.1f %zu\n", first, later[later.size() / 2], count);
  return 0;
}
