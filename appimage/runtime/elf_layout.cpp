/*
 * Works out from the ELF headers where the runtime ends in its file, and finds sections by name.
 * The constructor checks the header, then the section header table, then each section's range
 * against the file's size, and keeps the furthest end. section() reads the headers again through
 * the same descriptor, which therefore has to stay open as long as the layout is used.
 */
#include "elf_layout.hpp"

#include <elf.h>

#include <cstring>

#include "runtime_error.hpp"
#include "system.hpp"

namespace appimage {

namespace {

// The runtime reads only its own file, of the class it was built for.
using FileHeader = Elf64_Ehdr;
using SectionHeader = Elf64_Shdr;

template <typename T>
T readStruct(int fd, std::uint64_t offset) {
  const std::string bytes = system::readAt(fd, offset, sizeof(T));
  if (bytes.size() != sizeof(T)) throw RuntimeError("the file is truncated: its ELF headers are cut short");
  T value;
  std::memcpy(&value, bytes.data(), sizeof(T));
  return value;
}

// a + b, or nothing when it does not fit in 64 bits.
std::optional<std::uint64_t> add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
  return sum;
}

}  // namespace

ElfLayout::ElfLayout(int fd, std::uint64_t fileSize) : fd_(fd) {
  const auto header = readStruct<FileHeader>(fd, 0);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
    throw RuntimeError("the file is not a 64-bit ELF executable");
  }
  if (header.e_shentsize != sizeof(SectionHeader) || header.e_shnum == 0) {
    throw RuntimeError("the file's ELF header names no section header table");
  }
  sectionHeaders_ = header.e_shoff;
  sectionCount_ = header.e_shnum;
  namesSection_ = header.e_shstrndx;
  // The offset comes from the file and may be near the top of the 64-bit range; a wrapped sum
  // would pass the size check.
  const auto tableEnd = add(sectionHeaders_, std::uint64_t{sectionCount_} * sizeof(SectionHeader));
  if (!tableEnd || *tableEnd > fileSize) {
    throw RuntimeError("the file's section header table lies past its end: the file is truncated or damaged");
  }
  end_ = *tableEnd;
  for (std::uint16_t index = 0; index < sectionCount_; ++index) {
    const auto section = readStruct<SectionHeader>(fd, sectionHeaders_ + index * sizeof(SectionHeader));
    // Such a section, .bss for one, has a size in memory but no bytes in the file, so counting it
    // would move the end too far.
    if (section.sh_type == SHT_NOBITS) continue;
    const auto sectionEnd = add(section.sh_offset, section.sh_size);
    if (!sectionEnd || *sectionEnd > fileSize) {
      throw RuntimeError("a section of the runtime lies past the end of the file: the file is truncated or damaged");
    }
    // A table of 10 headers of 64 bytes at 1000 ends at 1640; a section of 100 bytes at 1600 then
    // moves the end to 1700.
    if (*sectionEnd > end_) end_ = *sectionEnd;
  }
}

std::optional<FileSection> ElfLayout::section(const std::string& name) const {
  if (namesSection_ >= sectionCount_) return std::nullopt;
  const auto names = readStruct<SectionHeader>(fd_, sectionHeaders_ + namesSection_ * sizeof(SectionHeader));
  const std::string table = system::readAt(fd_, names.sh_offset, names.sh_size);
  for (std::uint16_t index = 0; index < sectionCount_; ++index) {
    const auto section = readStruct<SectionHeader>(fd_, sectionHeaders_ + index * sizeof(SectionHeader));
    // With the start inside the table, the comparison stops at the latest at the string's own
    // terminating zero.
    if (section.sh_name >= table.size()) continue;
    if (std::strcmp(table.c_str() + section.sh_name, name.c_str()) != 0) continue;
    if (section.sh_type == SHT_NOBITS) return std::nullopt;
    return FileSection{section.sh_offset, section.sh_size};
  }
  return std::nullopt;
}

}  // namespace appimage
