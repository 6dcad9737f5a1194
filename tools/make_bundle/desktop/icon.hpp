#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace make_bundle {

// The icon's image format as the extension it gets in the bundle: "png",
// "svg" or "xpm", told from the file's content rather than its name. Decodes
// a PNG whole, reads an SVG (a file of at most 8 MiB) as XML with an svg root
// element, and checks an XPM's values line. Throws InputError naming the
// file otherwise, and for a FIFO, device or socket.
std::string iconExtension(const std::filesystem::path& icon);

struct IconImage {
  std::string extension;  // as iconExtension gives it
  // In pixels, from a PNG's header or an XPM's values line; 0 for an SVG.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The icon's format and size, with the checks of iconExtension.
IconImage readIcon(const std::filesystem::path& icon);

}  // namespace make_bundle
