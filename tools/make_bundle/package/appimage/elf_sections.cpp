/*
 * Reads just enough of an ELF file held in memory to find a section by name and to list the shared
 * libraries the file needs. Offsets and sizes come from the file itself, so they are compared with
 * its end before bytes are read there, and one that points past it ends in InputError. elfSection
 * walks the section headers and returns a range its callers can slice without checking again.
 * neededLibraries calls it for .dynamic and .dynstr and looks up the entries of the first in the
 * second.
 */
#include "package/appimage/elf_sections.hpp"

#include <cstdint>

#include "model/tool_error.hpp"

namespace make_bundle {

namespace {

// The fields of ELF64's file and section headers and dynamic entries that
// this reads.
constexpr std::size_t kFileHeaderSize = 64;
constexpr std::size_t kSectionTableOffset = 0x28;
constexpr std::size_t kSectionEntrySize = 0x3a;
constexpr std::size_t kSectionCount = 0x3c;
constexpr std::size_t kSectionNamesIndex = 0x3e;
constexpr std::size_t kSectionHeaderSize = 64;
constexpr std::size_t kNameField = 0x00;
constexpr std::size_t kTypeField = 0x04;
constexpr std::size_t kOffsetField = 0x18;
constexpr std::size_t kSizeField = 0x20;
constexpr std::uint32_t kNoBits = 8;  // SHT_NOBITS: takes no room in the file
constexpr std::size_t kDynamicEntrySize = 16;
constexpr std::uint64_t kNeeded = 1;  // DT_NEEDED
constexpr std::uint64_t kNull = 0;    // DT_NULL, the last entry

[[noreturn]] void damaged(const std::string& what) {
  throw InputError(what + " is a damaged ELF file: its headers point past its end");
}

// Written as a subtraction after the first test because at + bytes could wrap for a huge offset.
// In a file of 100 bytes, 8 bytes at 96 are refused, since 8 > 4.
void requireWithin(std::string_view file, std::size_t at, std::size_t bytes, const std::string& what) {
  if (at > file.size() || bytes > file.size() - at) damaged(what);
}

std::uint64_t little(std::string_view file, std::size_t at, std::size_t bytes, const std::string& what) {
  requireWithin(file, at, bytes, what);
  std::uint64_t value = 0;
  // Starts at the last byte, so the result is the same on any machine: 34 12 gives 0x12, then
  // 0x1234. Without the unsigned cast, bytes from 0x80 up could be sign-extended.
  for (std::size_t i = bytes; i-- > 0;) value = (value << 8U) | static_cast<unsigned char>(file[at + i]);
  return value;
}

// Where size_t has 32 bits, a larger value would otherwise be cut short and might point at the
// wrong bytes.
std::size_t toSize(std::uint64_t value, const std::string& what) {
  if (value > SIZE_MAX) damaged(what);
  return static_cast<std::size_t>(value);
}

}  // namespace

bool isElf64(std::string_view file) {
  constexpr std::string_view kMagic =
      "\x7f"
      "ELF";
  constexpr char kClass64 = 2;
  constexpr char kLittleEndian = 1;
  return file.size() >= kFileHeaderSize && file.starts_with(kMagic) && file[4] == kClass64 && file[5] == kLittleEndian;
}

std::optional<ElfSection> elfSection(std::string_view file, std::string_view name, const std::string& what) {
  if (!isElf64(file)) throw InputError(what + " is not a 64-bit little-endian ELF file");
  const auto field = [&](std::size_t at, std::size_t bytes) { return toSize(little(file, at, bytes, what), what); };
  const std::size_t table = field(kSectionTableOffset, 8);
  const std::size_t entry = field(kSectionEntrySize, 2);
  const std::size_t count = field(kSectionCount, 2);
  const std::size_t namesIndex = field(kSectionNamesIndex, 2);
  if (count == 0) return std::nullopt;
  // The lower bound on entry also keeps the division from dividing by zero, and the bound on count
  // keeps header() from wrapping.
  if (entry < kSectionHeaderSize || namesIndex >= count || count > (SIZE_MAX - table) / entry) damaged(what);
  const auto header = [&](std::size_t index) { return table + index * entry; };
  // The last header lies furthest along, so this one check covers them all.
  requireWithin(file, header(count - 1), kSectionHeaderSize, what);
  const std::size_t names = field(header(namesIndex) + kOffsetField, 8);
  const std::size_t namesSize = field(header(namesIndex) + kSizeField, 8);
  requireWithin(file, names, namesSize, what);
  const std::string_view nameTable = file.substr(names, namesSize);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = field(header(i) + kNameField, 4);
    if (at >= nameTable.size()) damaged(what);
    const std::string_view rest = nameTable.substr(at);
    if (rest.substr(0, rest.find('\0')) != name) continue;
    if (field(header(i) + kTypeField, 4) == kNoBits) return std::nullopt;
    const ElfSection section{field(header(i) + kOffsetField, 8), field(header(i) + kSizeField, 8)};
    // Callers rely on this when they slice or overwrite the section.
    requireWithin(file, section.offset, section.size, what);
    return section;
  }
  return std::nullopt;
}

std::vector<std::string> neededLibraries(std::string_view file, const std::string& what) {
  const auto dynamic = elfSection(file, ".dynamic", what);
  const auto strings = elfSection(file, ".dynstr", what);
  // A statically linked file ends here, with no libraries rather than an error.
  if (!dynamic || !strings) return {};
  const std::string_view table = file.substr(strings->offset, strings->size);
  std::vector<std::string> needed;
  // An entry is an 8-byte tag and an 8-byte value; a partial one at the end is not read.
  for (std::size_t at = dynamic->offset; at + kDynamicEntrySize <= dynamic->offset + dynamic->size;
       at += kDynamicEntrySize) {
    const std::uint64_t tag = little(file, at, 8, what);
    if (tag == kNull) break;
    if (tag != kNeeded) continue;
    const std::size_t name = toSize(little(file, at + 8, 8, what), what);
    if (name >= table.size()) damaged(what);
    const std::string_view rest = table.substr(name);
    needed.emplace_back(rest.substr(0, rest.find('\0')));
  }
  return needed;
}

}  // namespace make_bundle
