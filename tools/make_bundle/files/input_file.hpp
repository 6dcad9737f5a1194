#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/readable_file.hpp"

namespace make_bundle {

// A regular file given as input, read in pieces so that what it declares
// about itself never decides how much memory the tool takes. A FIFO, device
// or socket is refused without waiting for a writer: the file is opened
// without blocking and its kind checked before anything is read.
class InputFile {
 public:
  // Throws InputError naming the file as `what` (such as "the jar") when it
  // cannot be opened or is not a regular file.
  InputFile(const std::filesystem::path& path, const std::string& what);

  [[nodiscard]] std::uint64_t size() const { return file_.status().size; }

  // The bytes at offset, as many as the file holds up to length. Throws
  // InputError when the file cannot be read there.
  [[nodiscard]] std::string read(std::uint64_t offset, std::size_t length) const;

 private:
  std::filesystem::path path_;
  std::string what_;
  platform::ReadableFile file_;
};

}  // namespace make_bundle
