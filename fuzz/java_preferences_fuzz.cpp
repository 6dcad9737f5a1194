// A prefs.xml of java.util.prefs in the node where the launcher looks for
// the user's default options, read as the launch reads its option lists.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "options.hpp"
#include "user_overrides.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::UserOverrides overrides;
  static const fuzz::MemoryFile preferences(overrides.home() /
                                            ".java/.userPrefs/alpha/beta/Gamma/JVMOptions/prefs.xml");
  preferences.replace({reinterpret_cast<const char*>(data), size});
  const OptionLists lists = readOptionSources(overrides.bundle());
  fuzz::require(lists.defaultOptions.size() >= fuzz::UserOverrides::kBundleDefaultOptions,
                "the bundle's default options stay");
  return 0;
}
