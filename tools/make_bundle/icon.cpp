/*
 * Tells an icon's format from its content and refuses a file that is none of the three kinds.
 * readIcon reads the head of the file and lets it decide: the PNG signature leads to checkPng, the
 * XPM comment to checkXpm, and anything else has to pass checkSvg, for which the file is read
 * again as a whole. Failed checks end in notAnImage, which throws, so the code after a check can
 * rely on what it tested.
 */
#include "icon.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>

#include "input_file.hpp"
#include "tool_error.hpp"

namespace make_bundle {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::size_t kIhdrLength = 13;
constexpr std::uint32_t kLargestDimension = 0x7FFFFFFF;
constexpr std::string_view kXpmComment = "/* XPM */";
// Enough for the PNG header and an XPM values line.
constexpr std::size_t kHeadSize = std::size_t{64} << 10U;
// An SVG icon is read whole to find its root element; one past this size is
// not an icon a desktop shows.
constexpr std::uint64_t kLargestSvg = std::uint64_t{8} << 20U;

[[noreturn]] void notAnImage(const std::filesystem::path& icon, const std::string& why) {
  throw InputError(icon.string() + " is not an icon: " + why);
}

// PNG stores integers with the highest byte first: 00 00 01 00 gives 256. The caller makes sure
// that four bytes exist at that place. The cast keeps a byte above 0x7F from being sign-extended
// into the bits above it.
std::uint32_t bigEndian(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8U) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The bit depths PNG allows for each colour type.
bool validDepth(unsigned colourType, unsigned depth) {
  switch (colourType) {
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// The signature, then an IHDR chunk first, with sound values and checksum.
IconImage checkPng(const std::filesystem::path& icon, std::string_view bytes) {
  // The signature takes bytes 0 to 7, the chunk's length 8 to 11 and its type 12 to 15, so the
  // data starts at 16. With 13 bytes of data and 4 of checksum, 33 bytes are the least that can
  // pass.
  constexpr std::size_t kChunkStart = kPngSignature.size();
  constexpr std::size_t kData = kChunkStart + 8;
  if (bytes.size() < kData + kIhdrLength + 4 || bigEndian(bytes, kChunkStart) != kIhdrLength ||
      bytes.substr(kChunkStart + 4, 4) != "IHDR") {
    notAnImage(icon, "its PNG header is cut short or damaged");
  }
  const auto byte = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[kData + at]));
  };
  const std::uint32_t width = bigEndian(bytes, kData);
  const std::uint32_t height = bigEndian(bytes, kData + 4);
  const auto* typeAndData = reinterpret_cast<const Bytef*>(bytes.data() + kChunkStart + 4);
  // The checksum of a PNG chunk covers its type and data but not its length, here 4 + 13 bytes.
  const auto checksum = static_cast<std::uint32_t>(crc32(0, typeAndData, 4 + kIhdrLength));
  if (width == 0 || height == 0 || width > kLargestDimension || height > kLargestDimension ||
      !validDepth(byte(9), byte(8)) || byte(10) != 0 || byte(11) != 0 || byte(12) > 1 ||
      checksum != bigEndian(bytes, kData + kIhdrLength)) {
    notAnImage(icon, "its PNG header is cut short or damaged");
  }
  return {"png", width, height};
}

// The first string of the array holds "width height colours characters".
IconImage checkXpm(const std::filesystem::path& icon, std::string_view bytes) {
  const auto open = bytes.find('{');
  // Without a brace or a quote the stream stays empty, so reading the first number fails and the
  // file is refused below.
  const auto quote = open == std::string_view::npos ? open : bytes.find('"', open);
  std::istringstream values(std::string(quote == std::string_view::npos ? "" : bytes.substr(quote + 1, 80)));
  std::array<long, 4> numbers{};
  for (auto& number : numbers) values >> number;
  if (!values || numbers[0] <= 0 || numbers[1] <= 0 || numbers[2] <= 0 || numbers[3] <= 0) {
    notAnImage(icon, "its XPM values line is missing or damaged");
  }
  // Capped before the narrowing cast: where long has 64 bits, a width of 3000000000 becomes
  // 2147483647 instead of a wrapped value.
  constexpr long kLargest = kLargestDimension;
  return {"xpm", static_cast<std::uint32_t>(std::min(numbers[0], kLargest)),
          static_cast<std::uint32_t>(std::min(numbers[1], kLargest))};
}

// Well-formed XML whose root element is svg, with or without a prefix.
void checkSvg(const std::filesystem::path& icon, std::string_view bytes) {
  pugi::xml_document document;
  if (!document.load_buffer(bytes.data(), bytes.size())) notAnImage(icon, "it is not a PNG, SVG or XPM image");
  // The name points into the document, which has to outlive this view.
  const std::string_view root = document.document_element().name();
  if (root != "svg" && !root.ends_with(":svg")) notAnImage(icon, "it is XML but not an SVG image");
}

}  // namespace

IconImage readIcon(const std::filesystem::path& icon) {
  const InputFile file(icon, "the icon");
  const std::string head = file.read(0, kHeadSize);
  if (head.starts_with(kPngSignature)) return checkPng(icon, head);
  if (head.starts_with(kXpmComment)) return checkXpm(icon, head);
  // Tested before the second read, which takes the whole file into memory.
  if (file.size() > kLargestSvg) notAnImage(icon, "it is not a PNG or XPM image, and too large for an SVG icon");
  checkSvg(icon, file.read(0, static_cast<std::size_t>(file.size())));
  return {"svg"};
}

std::string iconExtension(const std::filesystem::path& icon) { return readIcon(icon).extension; }

}  // namespace make_bundle
