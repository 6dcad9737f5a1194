// A jar's bytes, read as make-bundle reads a jar it is given: the names of
// its entries, then the Main-Class of its manifest, then every entry's
// content, as --jlink reads the class files.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "java/jar_entries.hpp"
#include "java/jar_manifest.hpp"
#include "model/tool_error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder folder;
  static const auto jar = folder.path() / "app.jar";
  static const fuzz::MemoryFile file(jar);
  file.replace({reinterpret_cast<const char*>(data), size});
  try {
    const auto names = make_bundle::jarEntries(jar);
    // Each entry takes at least its 46-byte record in the input.
    fuzz::require(names.size() <= size / 46, "no more entries than the central directory holds");
    const auto mainClass = make_bundle::manifestMainClass(jar);
    fuzz::require(!mainClass || !mainClass->empty(), "a Main-Class is never empty");
    std::size_t visited = 0;
    make_bundle::visitJarEntries(
        jar, [](const std::string&) { return true; },
        [&visited](const std::string&, const std::string& content) {
          fuzz::require(content.size() <= std::size_t{1} << 20U, "no entry is unpacked past 1 MiB");
          ++visited;
        });
    fuzz::require(visited <= names.size(), "no entry is visited that the directory does not list");
  } catch (const make_bundle::InputError&) {
  }
  return 0;
}
