/*
 * Reads a jar into memory as a zip archive, to list its entry names or unpack one entry. Both
 * start from the end record, which leads to the central directory with each entry's name, method,
 * sizes and local header position. jarEntryContent then follows that position to the data and
 * copies or inflates it. Structure that does not fit the bytes at hand is refused with an
 * InputError.
 */
#include "jar_entries.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string_view>

#include "tool_error.hpp"

namespace make_bundle {

namespace {

constexpr std::uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr std::uint32_t kDirectoryEntrySignature = 0x02014b50;
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::size_t kEndOfDirectorySize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
// The end record may be followed by a comment of up to 64 KiB.
constexpr std::size_t kLongestTail = kEndOfDirectorySize + 0xFFFF;
constexpr std::uint32_t kStored = 0;
constexpr std::uint32_t kDeflated = 8;

// Goes from the last byte to the first, so the bytes 50 4B 05 06 give 0x06054b50. The caller makes
// sure that at + width lies within bytes, and width may be at most 4 for the result to fit.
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

struct Entry {
  std::string name;
  std::uint32_t method;
  std::size_t compressedSize;
  std::size_t size;
  std::size_t localHeader;
};

std::string jarBytes(const std::filesystem::path& jar) {
  std::ifstream in(jar, std::ios::binary);
  // On Linux a folder can be opened as a stream and fails only when read, so it is ruled out
  // separately.
  if (!in || std::filesystem::is_directory(jar)) throw InputError("cannot read the jar " + jar.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<Entry> centralDirectory(const std::filesystem::path& jar, std::string_view view) {
  if (view.size() < kEndOfDirectorySize) notAZip(jar);
  // The record cannot begin earlier than this: in a jar of 100000 bytes the longest tail is 65557,
  // so the search stops at 34443.
  const std::size_t lowest = view.size() > kLongestTail ? view.size() - kLongestTail : 0;
  // One past the last place where a whole record fits, because the loop steps back before it
  // looks. Searching backwards finds the matching signature nearest the end.
  std::size_t end = view.size() - kEndOfDirectorySize + 1;
  do {
    --end;
  } while (end > lowest && littleEndian(view, end, 4) != kEndOfDirectorySignature);
  // The loop also stops on reaching lowest without a match, so the signature is tested once more.
  if (littleEndian(view, end, 4) != kEndOfDirectorySignature) notAZip(jar);

  // A two-byte field, so at most 65535 entries are reserved, whatever the file says.
  const std::size_t count = littleEndian(view, end + 10, 2);
  std::size_t at = littleEndian(view, end + 16, 4);
  std::vector<Entry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The directory lies before the end record, so an entry reaching past end is refused. This
    // also keeps the reads of the fixed fields below within the view.
    if (at + kDirectoryEntrySize > end || littleEndian(view, at, 4) != kDirectoryEntrySignature) notAZip(jar);
    const std::size_t nameLength = littleEndian(view, at + 28, 2);
    const std::size_t extraLength = littleEndian(view, at + 30, 2);
    const std::size_t commentLength = littleEndian(view, at + 32, 2);
    if (at + kDirectoryEntrySize + nameLength > end) notAZip(jar);
    entries.push_back({std::string(view.substr(at + kDirectoryEntrySize, nameLength)), littleEndian(view, at + 10, 2),
                       littleEndian(view, at + 20, 4), littleEndian(view, at + 24, 4), littleEndian(view, at + 42, 4)});
    // Name, extra field and comment follow the fixed part: with lengths 9, 4 and 0 the next entry
    // is 59 bytes further on. A step too far is caught by the next turn's check.
    at += kDirectoryEntrySize + nameLength + extraLength + commentLength;
  }
  return entries;
}

// Gives an empty string when the data is damaged or does not unpack to exactly size bytes.
std::string inflated(std::string_view data, std::size_t size) {
  std::string out(size, '\0');
  z_stream stream{};
  // Raw deflate: a zip entry carries no zlib header.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return {};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // One call is enough, as the output already has the declared size. Data that holds more never
  // reaches Z_STREAM_END, and data that holds less leaves total_out short.
  const int result = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  return result == Z_STREAM_END && stream.total_out == size ? out : std::string();
}

}  // namespace

std::vector<std::string> jarEntries(const std::filesystem::path& jar) {
  const std::string bytes = jarBytes(jar);
  std::vector<std::string> names;
  for (auto& entry : centralDirectory(jar, bytes)) names.push_back(std::move(entry.name));
  return names;
}

std::optional<std::string> jarEntryContent(const std::filesystem::path& jar, const std::string& name) {
  const std::string bytes = jarBytes(jar);
  const std::string_view view(bytes);
  const auto entries = centralDirectory(jar, view);
  // With duplicate names the first in directory order is taken.
  const auto entry = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
  if (entry == entries.end()) return std::nullopt;

  const std::size_t at = entry->localHeader;
  if (at + kLocalHeaderSize > view.size() || littleEndian(view, at, 4) != kLocalHeaderSignature) notAZip(jar);
  // The local header has its own name and extra field, and the extra field's length may differ
  // from the directory's, so both lengths are read here. A header at 100 with a 9-byte name and no
  // extra field puts the data at 139.
  const std::size_t data = at + kLocalHeaderSize + littleEndian(view, at + 26, 2) + littleEndian(view, at + 28, 2);
  if (data + entry->compressedSize > view.size()) notAZip(jar);
  const auto stored = view.substr(data, entry->compressedSize);
  // Stored data is the content itself, so both sizes must agree. If they do not, or the method is
  // neither of the two known here, control reaches the error at the end.
  if (entry->method == kStored && entry->size == stored.size()) return std::string(stored);
  if (entry->method == kDeflated) {
    auto content = inflated(stored, entry->size);
    if (content.size() == entry->size) return content;
  }
  throw InputError("cannot unpack " + name + " from the jar " + jar.string());
}

}  // namespace make_bundle
