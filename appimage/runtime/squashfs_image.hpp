#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "squashfuse_headers.hpp"

namespace appimage {

// A path inside the image, one name a component.
using ImagePath = std::vector<std::string>;

std::string displayed(const ImagePath& path);

// An entry of the image with its inode, which libsquashfuse reads through.
struct ImageEntry {
  sqfs_inode inode{};
  [[nodiscard]] mode_t type() const;
  [[nodiscard]] mode_t permissions() const;
};

// The SquashFS image that follows the runtime in its file, read with
// libsquashfuse; the FUSE server serves its low-level state.
class SquashfsImage {
 public:
  // Throws RuntimeError when no whole SquashFS image of a kind libsquashfuse
  // reads starts at the offset.
  SquashfsImage(int fd, std::uint64_t offset, std::uint64_t fileSize);
  ~SquashfsImage();
  SquashfsImage(const SquashfsImage&) = delete;
  SquashfsImage& operator=(const SquashfsImage&) = delete;

  [[nodiscard]] sqfs_ll* lowLevel() const { return state_.get(); }

  // A reader of the same image with block caches of its own, for a thread
  // that reads files' data while another uses lowLevel(): libsquashfuse's
  // state is not shared between threads.
  using Reader = std::unique_ptr<sqfs, void (*)(sqfs*)>;
  [[nodiscard]] Reader newReader() const;

  // The entry at the path, following no link; nothing when there is none.
  std::optional<ImageEntry> find(const ImagePath& path);
  std::string linkTarget(ImageEntry& link);
  // Where a link in the folder to the target leads, following the image's
  // own links on the way; nothing when it leads out of the image. Throws
  // RuntimeError when links lead to one another without end.
  std::optional<ImagePath> resolve(const ImagePath& folder, const std::string& target);

  // Every entry below the root, each folder before what it holds: the
  // folder the entry is in, its name as the image stores it, and the entry.
  void forEachEntry(const std::function<void(const ImagePath&, std::string_view, ImageEntry&)>& visit);
  // The file's bytes, a block at a time.
  void readFile(ImageEntry& file, const std::function<void(std::string_view)>& consume);

 private:
  std::optional<ImagePath> resolveWithin(ImagePath at, const std::string& target, int& linksLeft);

  std::unique_ptr<sqfs_ll, void (*)(sqfs_ll*)> state_;
};

}  // namespace appimage
