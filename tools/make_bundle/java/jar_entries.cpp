/*
 * Lists the entries of a zip archive and unpacks chosen ones, from a file on disk or from bytes
 * already in memory. The public functions go through centralDirectory, which has directoryPlace
 * find the end record and then turns the directory's records into Entry values. Content is read
 * later, an entry at a time, by unpack, which takes the sizes from the Entry and the position of
 * the data from the entry's local header. The templates accept an InputFile or a HeldBytes and
 * need just size() and read() of it. A broken structure ends in notAZip.
 */
#include "java/jar_entries.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "files/input_file.hpp"
#include "model/tool_error.hpp"

namespace make_bundle {

namespace {

// The signatures as littleEndian gives them: the file's bytes 50 4B 05 06 read as 0x06054b50.
constexpr std::uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kDirectoryEntrySignature = 0x02014b50;
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
// The fixed part of each record; names, extra fields and comments of variable length come on top.
constexpr std::size_t kEndOfDirectorySize = 22;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
// The end record may be followed by a comment of up to 64 KiB.
constexpr std::size_t kLongestTail = kEndOfDirectorySize + 0xFFFF;
// A field of the classic format that says "see the Zip64 record".
constexpr std::uint32_t kZip64Marker16 = 0xFFFF;
constexpr std::uint32_t kZip64Marker32 = 0xFFFFFFFF;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint32_t kStored = 0;
constexpr std::uint32_t kDeflated = 8;
// Bounds the compressed bytes held at once, 65,536 a piece, whatever the entry's size.
constexpr std::size_t kInflateChunk = std::size_t{64} << 10U;

// Starts at the highest byte, so that each shift makes room for the next lower one: 34 12 gives
// 0x1234. The caller must have checked that at + width lies within bytes, and width may be at most
// 8.
std::uint64_t littleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = width; i > 0; --i) {
    value = (value << 8U) | static_cast<unsigned char>(bytes[at + i - 1]);
  }
  return value;
}

[[noreturn]] void notAZip(const std::filesystem::path& jar) {
  throw InputError(jar.string() + " is not a jar: it is not a zip archive");
}

// The sizes and the offset are 64 bits wide because readZip64Extra may replace the 32-bit values
// the directory record gives.
struct Entry {
  std::string name;
  std::uint64_t method;
  std::uint64_t compressedSize;
  std::uint64_t size;
  std::uint64_t localHeader;
};

// Where the central directory lies and how many entries it holds.
struct DirectoryPlace {
  std::uint64_t count;
  std::uint64_t size;
  std::uint64_t offset;
  std::uint64_t end;  // where the end record starts
};

// The Zip64 end record replaces the fields the classic one marks, as jar
// writes it for more than 65,535 entries or an archive past 4 GiB.
// A jar's bytes held in memory, read as an InputFile is.
class HeldBytes {
 public:
  explicit HeldBytes(std::string_view bytes) : bytes_(bytes) {}
  [[nodiscard]] std::uint64_t size() const { return bytes_.size(); }
  [[nodiscard]] std::string read(std::uint64_t offset, std::size_t length) const {
    // The offset is compared before it is narrowed, and substr would throw past the end. A length
    // that reaches too far gives fewer bytes, so callers check the size of what they get.
    return offset >= bytes_.size() ? std::string()
                                   : std::string(bytes_.substr(static_cast<std::size_t>(offset), length));
  }

 private:
  std::string_view bytes_;
};

template <typename Bytes>
void readZip64End(const std::filesystem::path& jar, const Bytes& file, DirectoryPlace& place) {
  // The locator sits directly before the classic end record. Without one the classic values stand,
  // so an archive of exactly 65,535 entries, whose count looks like the marker, is still read.
  if (place.end < kZip64LocatorSize) return;
  const std::string locator = file.read(place.end - kZip64LocatorSize, kZip64LocatorSize);
  if (littleEndian(locator, 0, 4) != kZip64LocatorSignature) return;
  const std::uint64_t at = littleEndian(locator, 8, 8);
  const std::string record = at < place.end ? file.read(at, kZip64EndSize) : std::string();
  if (record.size() < kZip64EndSize || littleEndian(record, 0, 4) != kZip64EndSignature) notAZip(jar);
  // All three values are taken from the Zip64 record, not just the marked ones. The end moves to
  // that record too, as the directory has to lie before it.
  place = {littleEndian(record, 32, 8), littleEndian(record, 40, 8), littleEndian(record, 48, 8), at};
}

template <typename Bytes>
DirectoryPlace directoryPlace(const std::filesystem::path& jar, const Bytes& file) {
  if (file.size() < kEndOfDirectorySize) notAZip(jar);
  const std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), kLongestTail));
  const std::uint64_t tailStart = file.size() - tailSize;
  const std::string tail = file.read(tailStart, tailSize);
  if (tail.size() < kEndOfDirectorySize) notAZip(jar);
  // One past the last place where a whole end record fits, since the loop steps back before it
  // looks: a tail of 100 bytes starts at 79 and tests 78 first. Searching backwards finds the
  // signature nearest the end of the file.
  std::size_t end = tail.size() - kEndOfDirectorySize + 1;
  do {
    --end;
  } while (end > 0 && littleEndian(tail, end, 4) != kEndOfDirectorySignature);
  // The loop also stops at 0 without a match, so the signature is tested once more.
  if (littleEndian(tail, end, 4) != kEndOfDirectorySignature) notAZip(jar);

  DirectoryPlace place{littleEndian(tail, end + 10, 2), littleEndian(tail, end + 12, 4),
                       littleEndian(tail, end + 16, 4), tailStart + end};
  if (place.count == kZip64Marker16 || place.size == kZip64Marker32 || place.offset == kZip64Marker32) {
    readZip64End(jar, file, place);
  }
  // The offset is tested first, as the unsigned subtraction would otherwise wrap around.
  if (place.offset > place.end || place.size > place.end - place.offset) notAZip(jar);
  return place;
}

// The sizes and offset the entry marks as too large for its own fields, from
// its Zip64 extra field, in the order the format gives them.
void readZip64Extra(const std::filesystem::path& jar, std::string_view extra, Entry& entry) {
  while (extra.size() >= 4) {
    const auto id = littleEndian(extra, 0, 2);
    const auto length = static_cast<std::size_t>(littleEndian(extra, 2, 2));
    if (length > extra.size() - 4) notAZip(jar);
    if (id == kZip64ExtraId) {
      std::string_view values = extra.substr(4, length);
      // The extra field holds values just for the marked fields, so an unmarked one is passed over
      // without consuming bytes. When the local header offset alone is marked, the first 8 bytes
      // are that offset.
      for (std::uint64_t* field : {&entry.size, &entry.compressedSize, &entry.localHeader}) {
        if (*field != kZip64Marker32) continue;
        if (values.size() < 8) notAZip(jar);
        *field = littleEndian(values, 0, 8);
        values.remove_prefix(8);
      }
      return;
    }
    extra.remove_prefix(4 + length);
  }
}

template <typename Bytes>
std::vector<Entry> centralDirectory(const std::filesystem::path& jar, const Bytes& file) {
  const DirectoryPlace place = directoryPlace(jar, file);
  const std::string directory = file.read(place.offset, static_cast<std::size_t>(place.size));
  const std::string_view view(directory);
  std::vector<Entry> entries;
  // The count is what the archive claims, so the reservation is capped by what the bytes can hold:
  // a directory of 460 bytes reserves room for 10 entries at most.
  entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(place.count, view.size() / kDirectoryEntrySize)));
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < place.count; ++i) {
    // at never passes view.size(), because each record's full length is checked before it is
    // added, so the subtraction cannot wrap.
    if (view.size() - at < kDirectoryEntrySize || littleEndian(view, at, 4) != kDirectoryEntrySignature) notAZip(jar);
    const auto nameLength = static_cast<std::size_t>(littleEndian(view, at + 28, 2));
    const auto extraLength = static_cast<std::size_t>(littleEndian(view, at + 30, 2));
    const auto commentLength = static_cast<std::size_t>(littleEndian(view, at + 32, 2));
    const std::size_t length = kDirectoryEntrySize + nameLength + extraLength + commentLength;
    if (view.size() - at < length) notAZip(jar);
    Entry entry{std::string(view.substr(at + kDirectoryEntrySize, nameLength)), littleEndian(view, at + 10, 2),
                littleEndian(view, at + 20, 4), littleEndian(view, at + 24, 4), littleEndian(view, at + 42, 4)};
    // Must run before the entry is used, while its fields may still hold markers.
    readZip64Extra(jar, view.substr(at + kDirectoryEntrySize + nameLength, extraLength), entry);
    entries.push_back(std::move(entry));
    at += length;
  }
  return entries;
}

// Raw deflate, as a zip entry carries no zlib header, read from the file a
// piece at a time into exactly the declared size: a stream that would give
// more fails.
template <typename Bytes>
bool inflateInto(const Bytes& file, std::uint64_t offset, std::uint64_t compressedSize, std::string& out) {
  z_stream stream{};
  // Negative window bits tell zlib to expect raw deflate without a header or checksum.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int result = Z_OK;
  std::uint64_t done = 0;
  // inflate returns Z_OK with either its input used up or its output full. The next pass may
  // therefore drop the old piece, as the break below handles input left over.
  while (result == Z_OK) {
    const std::string piece = file.read(
        offset + done, static_cast<std::size_t>(std::min<std::uint64_t>(compressedSize - done, kInflateChunk)));
    done += piece.size();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    stream.avail_in = static_cast<uInt>(piece.size());
    result = inflate(&stream, Z_NO_FLUSH);
    // The output is full and input remains without the end of the stream. When no input remains,
    // the loop goes on, because the end marker may be in the next piece.
    if (result == Z_OK && stream.avail_out == 0 && stream.avail_in > 0) break;
    // The compressed bytes ran out before the stream ended.
    if (result == Z_OK && piece.empty()) break;
  }
  // A stream that ends early is refused too: 90 bytes where the entry declares 100 do not count as
  // whole.
  const bool whole = result == Z_STREAM_END && stream.total_out == out.size();
  inflateEnd(&stream);
  return whole;
}

// The entry's content, stored or deflated, its size checked by the caller.
template <typename Bytes>
std::string unpack(const std::filesystem::path& jar, const Bytes& file, const Entry& entry) {
  const std::string header = file.read(entry.localHeader, kLocalHeaderSize);
  if (header.size() < kLocalHeaderSize || littleEndian(header, 0, 4) != kLocalHeaderSignature) notAZip(jar);
  // The name and extra lengths come from the local header, as its extra field may differ in length
  // from the directory's. With lengths 10 and 4 the data starts 44 bytes after the header's start.
  const std::uint64_t data =
      entry.localHeader + kLocalHeaderSize + littleEndian(header, 26, 2) + littleEndian(header, 28, 2);
  // Compared by subtraction, so that a huge compressed size cannot overflow a sum.
  if (data > file.size() || entry.compressedSize > file.size() - data) notAZip(jar);
  // Stored data whose two sizes differ falls through to the error below, as does any method other
  // than these two.
  if (entry.method == kStored && entry.size == entry.compressedSize) {
    return file.read(data, static_cast<std::size_t>(entry.size));
  }
  if (entry.method == kDeflated) {
    std::string content(static_cast<std::size_t>(entry.size), '\0');
    if (inflateInto(file, data, entry.compressedSize, content)) return content;
  }
  throw InputError("cannot unpack " + entry.name + " from the jar " + jar.string());
}

template <typename Bytes>
void visitEntries(const std::filesystem::path& jar, const Bytes& file,
                  const std::function<bool(const std::string&)>& wanted,
                  const std::function<void(const std::string&, const std::string&)>& visit, std::uint64_t largest) {
  for (const auto& entry : centralDirectory(jar, file)) {
    // An entry that is too large is skipped silently, before wanted is asked, whereas
    // jarEntryContent throws for one.
    if (entry.size <= largest && wanted(entry.name)) visit(entry.name, unpack(jar, file, entry));
  }
}

}  // namespace

std::vector<std::string> jarEntries(const std::filesystem::path& jar) {
  const InputFile file(jar, "the jar");
  std::vector<std::string> names;
  for (auto& entry : centralDirectory(jar, file)) names.push_back(std::move(entry.name));
  return names;
}

std::optional<std::string> jarEntryContent(const std::filesystem::path& jar, const std::string& name,
                                           std::uint64_t largest) {
  const InputFile file(jar, "the jar");
  const auto entries = centralDirectory(jar, file);
  // The first entry wins when a name occurs twice.
  const auto entry = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
  if (entry == entries.end()) return std::nullopt;
  // Tested before unpack, which allocates the declared size up front.
  if (entry->size > largest) {
    throw InputError("cannot unpack " + name + " from the jar " + jar.string() + ": it is larger than " +
                     std::to_string(largest >> 20U) + " MiB");
  }
  return unpack(jar, file, *entry);
}

void visitJarEntries(const std::filesystem::path& jar, const std::function<bool(const std::string&)>& wanted,
                     const std::function<void(const std::string&, const std::string&)>& visit, std::uint64_t largest) {
  const InputFile file(jar, "the jar");
  visitEntries(jar, file, wanted, visit, largest);
}

void visitHeldJarEntries(const std::filesystem::path& name, std::string_view jar,
                         const std::function<bool(const std::string&)>& wanted,
                         const std::function<void(const std::string&, const std::string&)>& visit) {
  visitEntries(name, HeldBytes(jar), wanted, visit, kLargestEntry);
}

bool anyJarEntry(const std::filesystem::path& jar, const std::function<bool(const JarEntry&)>& test) {
  const InputFile file(jar, "the jar");
  for (const auto& entry : centralDirectory(jar, file)) {
    // The view refers to the entry and the open file instead of copying them, so test must not
    // keep it or its content function after returning.
    const JarEntry view{entry.name, entry.size, [&] {
                          return entry.size > kLargestEntry ? std::optional<std::string>()
                                                            : std::optional(unpack(jar, file, entry));
                        }};
    if (test(view)) return true;
  }
  return false;
}

}  // namespace make_bundle
