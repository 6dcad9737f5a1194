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

  // Moves the file to the destination, refusing an existing one unless
  // replace is set; a replaced one is kept under the hidden name until the
  // file goes, for takeBack.
  void moveIntoPlace(bool replace);

  // Undoes moveIntoPlace, as far as the system lets it: the old file, if
  // any, returns to the destination, and the new one is removed.
  void takeBack() noexcept;

 private:
  std::filesystem::path destination_;
  std::filesystem::path path_;  // empty once moved from
  bool placed_ = false;         // at the destination, with nothing replaced
  bool exchanged_ = false;      // at the destination, the old file at path_
};

}  // namespace make_bundle
