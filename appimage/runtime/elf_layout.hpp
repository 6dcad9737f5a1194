#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace appimage {

// Where a section lies in the file.
struct FileSection {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// The runtime's own ELF file, read from its headers: the SquashFS image
// follows the runtime, which ends with its section header table or its
// last section, whichever ends later.
class ElfLayout {
 public:
  // Throws RuntimeError when the headers are cut short or lead past the end
  // of the file.
  ElfLayout(int fd, std::uint64_t fileSize);

  [[nodiscard]] std::uint64_t end() const { return end_; }
  // The section of that name; nothing when the file has none.
  [[nodiscard]] std::optional<FileSection> section(const std::string& name) const;

 private:
  int fd_;
  std::uint64_t sectionHeaders_ = 0;
  std::uint16_t sectionCount_ = 0;
  std::uint16_t namesSection_ = 0;
  std::uint64_t end_ = 0;
};

}  // namespace appimage
