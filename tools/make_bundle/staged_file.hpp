#pragma once

#include <filesystem>
#include <string_view>

namespace make_bundle {

// A file written whole under a hidden name beside its destination, removed
// unless it has been moved into place: the destination holds the old file
// or the complete new one.
class StagedFile {
 public:
  // Throws InputError when the destination's folder cannot take the file.
  StagedFile(std::filesystem::path destination, std::string_view bytes);
  ~StagedFile();
  StagedFile(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  StagedFile& operator=(StagedFile&&) = delete;

  // Where the file is until it is moved into place.
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // Moves the file to the destination, replacing an existing one when
  // replace is set and refusing it otherwise.
  void moveIntoPlace(bool replace);

 private:
  std::filesystem::path destination_;
  std::filesystem::path path_;  // empty once placed or moved from
};

}  // namespace make_bundle
