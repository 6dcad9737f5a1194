#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace make_bundle {

// Where a section's bytes lie in an ELF file.
struct ElfSection {
  std::size_t offset = 0;
  std::size_t size = 0;
};

// Whether the bytes start as a 64-bit little-endian ELF file's, the kind
// these functions read.
bool isElf64(std::string_view file);

// The section of that name in such a file, read from its section headers
// and their string table; nullopt when there is none, or it takes no room
// in the file. Throws InputError, naming the file as what, when the bytes
// are not such a file or a header points past their end.
std::optional<ElfSection> elfSection(std::string_view file, std::string_view name, const std::string& what);

// The file names of the shared libraries the file needs (DT_NEEDED), in its
// order; none for a file without a dynamic section. Throws as elfSection.
std::vector<std::string> neededLibraries(std::string_view file, const std::string& what);

}  // namespace make_bundle
