#include "desktop/icon.hpp"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>

#include "files/input_file.hpp"
#include "model/tool_error.hpp"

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
  const auto checksum = static_cast<std::uint32_t>(crc32(0, typeAndData, 4 + kIhdrLength));
  if (width == 0 || height == 0 || width > kLargestDimension || height > kLargestDimension ||
      !validDepth(byte(9), byte(8)) || byte(10) != 0 || byte(11) != 0 || byte(12) > 1 ||
      checksum != bigEndian(bytes, kData + kIhdrLength)) {
    notAnImage(icon, "its PNG header is cut short or damaged");
  }
  return {"png", width, height};
}

// What libpng reads the icon through: the file in pieces, and the reason
// when the file itself cannot be read.
struct PngSource {
  const InputFile& file;
  std::uint64_t offset = 0;
  std::string readError;
  png_bytep row = nullptr;  // here, where an error's longjmp leaves it as it was

  bool read(png_bytep data, std::size_t length) noexcept {
    try {
      const std::string bytes = file.read(offset, length);
      std::memcpy(data, bytes.data(), bytes.size());
      offset += bytes.size();
      return bytes.size() == length;
    } catch (const std::exception& error) {
      readError = error.what();
      return false;
    }
  }
};

void readPngBytes(png_structp png, png_bytep data, std::size_t length) {
  if (!static_cast<PngSource*>(png_get_io_ptr(png))->read(data, length)) png_error(png, "cannot read the file");
}

[[noreturn]] void stopDecoding(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }

// Damage in an ancillary chunk leaves the image as the desktop shows it.
void ignoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Decodes every row of every pass, then the chunks up to IEND; false when
// libpng finds the image cut short or damaged. libpng leaves by longjmp on an
// error, so nothing here needs a destructor.
bool decodesWhole(PngSource& source) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stopDecoding, ignoreWarning);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw std::bad_alloc();
  }
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_free(png, source.row);
    source.row = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, readPngBytes);
  // Only the image is decoded: the other chunks are passed over, read in
  // pieces and their checksums checked, whatever length they declare.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  source.row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, info)));
  const png_uint_32 height = png_get_image_height(png, info);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 line = 0; line < height; ++line) png_read_row(png, source.row, nullptr);
  }
  png_read_end(png, nullptr);
  png_free(png, source.row);
  source.row = nullptr;
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// A sound header says nothing of the image after it, which the desktop
// decodes whole.
void requireWholePng(const std::filesystem::path& icon, const InputFile& file) {
  PngSource source{.file = file, .offset = 0, .readError = {}, .row = nullptr};
  if (decodesWhole(source)) return;
  if (!source.readError.empty()) throw InputError(source.readError);
  notAnImage(icon, "its PNG image data is cut short or damaged");
}

// The first string of the array holds "width height colours characters".
IconImage checkXpm(const std::filesystem::path& icon, std::string_view bytes) {
  const auto open = bytes.find('{');
  const auto quote = open == std::string_view::npos ? open : bytes.find('"', open);
  std::istringstream values(std::string(quote == std::string_view::npos ? "" : bytes.substr(quote + 1, 80)));
  std::array<long, 4> numbers{};
  for (auto& number : numbers) values >> number;
  if (!values || numbers[0] <= 0 || numbers[1] <= 0 || numbers[2] <= 0 || numbers[3] <= 0) {
    notAnImage(icon, "its XPM values line is missing or damaged");
  }
  constexpr long kLargest = kLargestDimension;
  return {"xpm", static_cast<std::uint32_t>(std::min(numbers[0], kLargest)),
          static_cast<std::uint32_t>(std::min(numbers[1], kLargest))};
}

// Well-formed XML whose root element is svg, with or without a prefix.
void checkSvg(const std::filesystem::path& icon, std::string_view bytes) {
  pugi::xml_document document;
  if (!document.load_buffer(bytes.data(), bytes.size())) notAnImage(icon, "it is not a PNG, SVG or XPM image");
  const std::string_view root = document.document_element().name();
  if (root != "svg" && !root.ends_with(":svg")) notAnImage(icon, "it is XML but not an SVG image");
}

}  // namespace

IconImage readIcon(const std::filesystem::path& icon) {
  const InputFile file(icon, "the icon");
  const std::string head = file.read(0, kHeadSize);
  if (head.starts_with(kPngSignature)) {
    IconImage image = checkPng(icon, head);
    requireWholePng(icon, file);
    return image;
  }
  if (head.starts_with(kXpmComment)) return checkXpm(icon, head);
  if (file.size() > kLargestSvg) notAnImage(icon, "it is not a PNG or XPM image, and too large for an SVG icon");
  checkSvg(icon, file.read(0, static_cast<std::size_t>(file.size())));
  return {"svg"};
}

std::string iconExtension(const std::filesystem::path& icon) { return readIcon(icon).extension; }

}  // namespace make_bundle
