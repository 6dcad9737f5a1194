// The user's defaults domain of the bundle (~/.config/<identifier>.plist),
// read as the launch reads it: the overrides of default options, and the
// interface style. The same bytes are GTK's settings.ini, which answers for
// the style when the domain lacks it, so one corpus reaches both readers.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz_support.hpp"
#include "options.hpp"
#include "platform/user_defaults.hpp"
#include "user_overrides.hpp"

namespace {

struct Files {
  Files() {
    std::filesystem::create_directories(settingsPath.parent_path());
    std::filesystem::create_symlink(domainPath, settingsPath);
  }

  fuzz::UserOverrides overrides;
  std::filesystem::path domainPath = overrides.home() / ".config/alpha.beta.Gamma.plist";
  fuzz::MemoryFile domain{domainPath};
  std::filesystem::path settingsPath = overrides.home() / ".config/gtk-3.0/settings.ini";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Files files;
  files.domain.replace({reinterpret_cast<const char*>(data), size});
  const OptionLists lists = readOptionSources(files.overrides.bundle());
  fuzz::require(lists.defaultOptions.size() >= fuzz::UserOverrides::kBundleDefaultOptions,
                "the bundle's default options stay");
  [[maybe_unused]] const auto style =
      platform::UserDefaults(files.overrides.bundle().identifier()).string("AppleInterfaceStyle");
  return 0;
}
