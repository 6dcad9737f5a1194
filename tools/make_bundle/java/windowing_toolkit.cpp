#include "java/windowing_toolkit.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "java/jar_entries.hpp"

namespace make_bundle {

namespace {

// As the class file format writes package names: with '/'.
constexpr std::array<std::string_view, 4> kToolkits{"java/awt/", "javax/swing/", "javafx/", "org/eclipse/swt/"};

// How many bytes of classes the search unpacks at most: past them, jars far
// larger than real applications', or archives built to cost time, are
// searched by the names of their entries only.
constexpr std::uint64_t kLargestSearch = std::uint64_t{256} << 20U;

bool namesToolkit(std::string_view text) {
  for (const auto toolkit : kToolkits) {
    if (text.find(toolkit) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

bool usesWindowingToolkit(const std::vector<std::filesystem::path>& jars) {
  std::uint64_t searched = 0;
  bool exhausted = false;
  for (const auto& jar : jars) {
    const bool found = anyJarEntry(jar, [&](const JarEntry& entry) {
      const std::string_view name(entry.name);
      if (!name.ends_with(".class")) return false;
      for (const auto toolkit : kToolkits) {
        if (name.starts_with(toolkit)) return true;
      }
      searched += entry.size;
      exhausted = searched > kLargestSearch;
      const auto content = exhausted ? std::nullopt : entry.content();
      return content && namesToolkit(*content);
    });
    if (found) return true;
  }
  if (exhausted) {
    std::fprintf(stderr,
                 "make-bundle: the jars hold more than 256 MiB of classes; the first 256 MiB refer to no windowing "
                 "toolkit, so the desktop entry says Terminal=true unless --no-terminal is given\n");
  }
  return false;
}

}  // namespace make_bundle
