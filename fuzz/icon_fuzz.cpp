// An icon's bytes, checked as make-bundle checks the --icon file: a PNG
// decoded whole by libpng, an XPM values line or an SVG root element.

#include <cstddef>
#include <cstdint>

#include "desktop/icon.hpp"
#include "fuzz_support.hpp"
#include "model/tool_error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder folder;
  static const auto icon = folder.path() / "icon";
  static const fuzz::MemoryFile file(icon);
  file.replace({reinterpret_cast<const char*>(data), size});
  try {
    const auto extension = make_bundle::iconExtension(icon);
    fuzz::require(extension == "png" || extension == "svg" || extension == "xpm", "an icon is a PNG, SVG or XPM");
  } catch (const make_bundle::InputError&) {
  }
  return 0;
}
