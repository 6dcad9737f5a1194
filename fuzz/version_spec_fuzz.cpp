// The version java_home is asked for (-v VERSION) and a release file's
// JAVA_VERSION: the input is the version asked for, a NUL, then the release's
// version; without a NUL both are the whole input.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.hpp"
#include "jvm_catalog.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view specText = input.substr(0, nul);
  const std::string_view versionText = nul == std::string_view::npos ? input : input.substr(nul + 1);

  const auto spec = jvm_catalog::parseSpec(specText);
  const auto version = jvm_catalog::parseVersion(versionText);
  if (!spec || !version) return 0;
  // java_home sorts homes by version: the order must be a consistent one.
  const auto order = spec->version <=> *version;
  fuzz::require((*version <=> spec->version) == (0 <=> order), "versions compare the same both ways");
  fuzz::require((*version <=> *version) == 0, "a version equals itself");
  const bool matched = jvm_catalog::matches(*spec, *version);
  if (spec->kind == jvm_catalog::Spec::Kind::atLeast) {
    fuzz::require(matched == (order <= 0), "a spec with + matches its version and later ones");
  }
  if (spec->kind == jvm_catalog::Spec::Kind::range) {
    fuzz::require(!matched || order <= 0, "a range matches nothing below its start");
    if (spec->highest >= spec->version) {
      fuzz::require(jvm_catalog::matches(*spec, spec->highest), "a range matches its own end");
    }
  }
  return 0;
}
