#pragma once

#include <filesystem>

namespace make_bundle {

// A hidden folder beside the destination in which the bundle is assembled,
// removed with everything in it unless it has been moved into place. The
// destination thus holds the old bundle or the complete new one, never part
// of one.
class StagingFolder {
 public:
  // Throws InputError when the destination's folder cannot take a new folder.
  explicit StagingFolder(const std::filesystem::path& destination);
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // Moves the folder to the destination. An existing destination is swapped
  // out in the same step and removed afterwards when replace is set, and
  // refused otherwise.
  void moveIntoPlace(bool replace);

  // Undoes moveIntoPlace, as far as the system lets it: the old bundle, if
  // any, returns to the destination and the new one is removed with the
  // folder.
  void takeBack() noexcept;

 private:
  std::filesystem::path destination_;
  std::filesystem::path path_;
  bool placed_ = false;
  bool exchanged_ = false;
};

}  // namespace make_bundle
