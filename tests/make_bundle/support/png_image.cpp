/*
 * Builds a PNG in memory from its signature and three chunks, with zlib for the checksums and the
 * packed pixels.
 */
#include "png_image.hpp"

#include <zlib.h>

namespace e2e {

std::string pngImage(std::uint32_t width, std::uint32_t height) {
  // PNG stores its numbers with the highest byte first: 48 becomes 00 00 00 30.
  const auto bigEndian = [](std::uint32_t value) {
    return std::string{static_cast<char>(value >> 24U), static_cast<char>(value >> 16U), static_cast<char>(value >> 8U),
                       static_cast<char>(value)};
  };
  // The length counts the data alone, while the checksum covers the type as well.
  const auto chunk = [&](const std::string& type, const std::string& data) {
    const std::string typed = type + data;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return bigEndian(static_cast<std::uint32_t>(data.size())) + typed + bigEndian(static_cast<std::uint32_t>(crc));
  };
  // Each row is a filter byte and four bytes a pixel, so 48 by 48 takes 48 * 193 = 9264 bytes.
  std::string pixels;
  for (std::uint32_t row = 0; row < height; ++row) {
    pixels += '\0';  // no filter
    for (std::uint32_t column = 0; column < width; ++column) pixels += "\xe0\x70\x20\xff";
  }
  uLongf packedSize = compressBound(static_cast<uLong>(pixels.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(pixels.data()),
           static_cast<uLong>(pixels.size()));
  // compressBound gave the worst case; compress has since set packedSize to the bytes really
  // written.
  packed.resize(packedSize);
  // 8 bits a sample, RGBA, no interlacing.
  const std::string header = bigEndian(width) + bigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

}  // namespace e2e
