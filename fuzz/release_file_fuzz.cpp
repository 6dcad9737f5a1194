// A JDK's release file, read by java_home as it reads a home it scans, then
// matched against version specs of the kinds the launcher asks for.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "jvm_catalog.hpp"

namespace {

struct Home {
  Home() {
    std::filesystem::create_directories(path / "bin");
    std::ofstream(path / "bin/java").put('\n');
    std::filesystem::permissions(path / "bin/java", std::filesystem::perms::owner_all);
  }

  fuzz::ScratchFolder folder;
  std::filesystem::path path = folder.path() / "jdk";
  fuzz::MemoryFile release{path / "release"};
};

std::vector<jvm_catalog::Spec> specs() {
  std::vector<jvm_catalog::Spec> parsed;
  for (const std::string_view text : {"1.8", "1.8+", "1.17+", "17*", "11.0.2"}) {
    parsed.push_back(*jvm_catalog::parseSpec(text));
  }
  return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Home home;
  static const std::vector<jvm_catalog::Spec> launcherSpecs = specs();
  home.release.replace({reinterpret_cast<const char*>(data), size});
  const auto found = jvm_catalog::readHome(home.path);
  if (!found) return 0;
  for (const auto& spec : launcherSpecs) {
    [[maybe_unused]] const auto matching = jvm_catalog::matchingHomes({*found}, spec);
  }
  return 0;
}
