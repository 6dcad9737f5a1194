// The version java_home is asked for (-v VERSION) and a release file's
// JAVA_VERSION: the input is the version asked for, a NUL, then the release's
// version; without a NUL both are the whole input. The version asked for is
// also a JVMVersion that make-bundle may take: then the launcher and
// java_home must read it as make-bundle does.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "java_version_text.hpp"
#include "jvm_catalog.hpp"

namespace {

void checkTakenJvmVersion(std::string_view text, const std::optional<jvm_catalog::Spec>& spec) {
  const auto checked = java_version_text::checkJvmVersion(text);
  if (!checked.problem.empty()) return;
  const auto& taken = checked.requirement;
  fuzz::require(java_version_text::readJvmVersion(std::string(text)) == taken,
                "the launcher reads a JVMVersion make-bundle takes as make-bundle does");
  fuzz::require(taken.minimum >= java_version_text::kOldestMajor && taken.minimum <= java_version_text::kNewestMajor,
                "a JVMVersion make-bundle takes names a Java the launcher starts");
  fuzz::require(
      !taken.maximum || (*taken.maximum >= taken.minimum && *taken.maximum <= java_version_text::kNewestMajor),
      "a range make-bundle takes ends at or above its start");
  fuzz::require(
      !spec || (spec->version.parts.front() == static_cast<std::uint32_t>(taken.minimum) &&
                (spec->kind == jvm_catalog::Spec::Kind::range) == taken.maximum.has_value() &&
                (!taken.maximum || spec->highest.parts.front() == static_cast<std::uint32_t>(*taken.maximum))),
      "java_home reads a JVMVersion make-bundle takes as make-bundle does");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view specText = input.substr(0, nul);
  const std::string_view versionText = nul == std::string_view::npos ? input : input.substr(nul + 1);

  const auto spec = jvm_catalog::parseSpec(specText);
  const auto version = jvm_catalog::parseVersion(versionText);
  checkTakenJvmVersion(specText, spec);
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
