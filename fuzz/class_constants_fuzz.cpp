// A class file's bytes, read as make-bundle reads the classes of the jars it
// links a runtime for: the classes and strings its constant pool names, and
// the modules a module descriptor requires.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.hpp"
#include "java/class_constants.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto constants = make_bundle::classConstants(bytes);
  // Each entry takes at least three bytes of the pool: its tag and index.
  fuzz::require(constants.classes.size() + constants.strings.size() <= size / 3,
                "no more names than the pool holds entries");
  for (const auto& text : constants.strings) {
    fuzz::require(!text.empty() && bytes.find(text) != std::string_view::npos, "a string is the input's own bytes");
  }
  for (const auto& name : constants.classes) {
    fuzz::require(!name.empty() && name.front() != '[' && bytes.find(name) != std::string_view::npos,
                  "a class is named by the input's own bytes, without an array's brackets");
  }
  if (const auto descriptor = make_bundle::moduleDescriptor(bytes)) {
    fuzz::require(!descriptor->name.empty() && bytes.find(descriptor->name) != std::string_view::npos,
                  "a module is named by the input's own bytes");
    // Each requirement takes six bytes of the Module attribute.
    fuzz::require(descriptor->requirements.size() <= size / 6, "no more requirements than the attribute holds");
    for (const auto& requirement : descriptor->requirements) {
      fuzz::require(!requirement.module.empty() && bytes.find(requirement.module) != std::string_view::npos,
                    "a required module is named by the input's own bytes");
    }
  }
  return 0;
}
