#include "jar_entries.hpp"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string_view>

#include "tool_error.hpp"

namespace make_bundle {

namespace {

constexpr std::uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr std::uint32_t kDirectoryEntrySignature = 0x02014b50;
constexpr std::size_t kEndOfDirectorySize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
// The end record may be followed by a comment of up to 64 KiB.
constexpr std::size_t kLongestTail = kEndOfDirectorySize + 0xFFFF;

std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i > 0; --i) {
    value = (value << 8U) | static_cast<unsigned char>(bytes[at + i - 1]);
  }
  return value;
}

[[noreturn]] void notAZip(const std::filesystem::path& jar) {
  throw InputError(jar.string() + " is not a jar: it is not a zip archive");
}

}  // namespace

std::vector<std::string> jarEntries(const std::filesystem::path& jar) {
  std::ifstream in(jar, std::ios::binary);
  if (!in || std::filesystem::is_directory(jar)) throw InputError("cannot read the jar " + jar.string());
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() < kEndOfDirectorySize) notAZip(jar);

  const std::string_view view(bytes);
  const std::size_t lowest = bytes.size() > kLongestTail ? bytes.size() - kLongestTail : 0;
  std::size_t end = bytes.size() - kEndOfDirectorySize + 1;
  do {
    --end;
  } while (end > lowest && littleEndian(view, end, 4) != kEndOfDirectorySignature);
  if (littleEndian(view, end, 4) != kEndOfDirectorySignature) notAZip(jar);

  const std::size_t count = littleEndian(view, end + 10, 2);
  std::size_t at = littleEndian(view, end + 16, 4);
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (at + kDirectoryEntrySize > end || littleEndian(view, at, 4) != kDirectoryEntrySignature) notAZip(jar);
    const std::size_t nameLength = littleEndian(view, at + 28, 2);
    const std::size_t extraLength = littleEndian(view, at + 30, 2);
    const std::size_t commentLength = littleEndian(view, at + 32, 2);
    if (at + kDirectoryEntrySize + nameLength > end) notAZip(jar);
    names.emplace_back(view.substr(at + kDirectoryEntrySize, nameLength));
    at += kDirectoryEntrySize + nameLength + extraLength + commentLength;
  }
  return names;
}

}  // namespace make_bundle
