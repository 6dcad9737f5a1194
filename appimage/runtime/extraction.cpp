/*
 * Checks an image's names and links, and writes its entries to disk below an open folder. Both
 * passes use the image's traversal, which reports a folder before its contents. extract relies on
 * that order: its FolderChain holds the folders from the root to the current one open, makes new
 * entries relative to their descriptors, and gives a folder its final mode only when the traversal
 * has moved on. checkForExtraction has to run first, as extract does not check names or link
 * targets itself.
 */
#include "extraction.hpp"

#include <fnmatch.h>
#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "runtime_error.hpp"
#include "system.hpp"

namespace appimage {

namespace {

// What an extracted entry may carry: no setuid, setgid or sticky bit, and no
// write for others.
mode_t safeMode(mode_t permissions) { return permissions & 0777 & ~static_cast<mode_t>(S_IWOTH); }

// The folders written into, from the root down to where the traversal is,
// each with the mode it gets once it is complete.
class FolderChain {
 public:
  explicit FolderChain(int root) : root_(root) {}
  // Destruction sets no modes, so a finished extraction has to call leaveAll.
  ~FolderChain() = default;
  FolderChain(const FolderChain&) = delete;
  FolderChain& operator=(const FolderChain&) = delete;

  // The folder at the path, made where it is missing.
  int enter(const ImagePath& path) {
    // Folders shared with the last path stay open. Going from a/b to a/c keeps a, leaves b and
    // makes c; an empty path leaves them all and gives the root.
    std::size_t kept = 0;
    while (kept < open_.size() && kept < path.size() && open_[kept].name == path[kept]) ++kept;
    while (open_.size() > kept) leave();
    while (open_.size() < path.size()) {
      const int parent = open_.empty() ? root_ : open_.back().folder.get();
      open_.push_back({path[open_.size()], system::makeFolderIn(parent, path[open_.size()]), 0755});
    }
    return open_.empty() ? root_ : open_.back().folder.get();
  }

  // The mode the folder entered last gets once it is complete.
  void setFinalMode(mode_t mode) { open_.back().mode = mode; }

  void leaveAll() {
    while (!open_.empty()) leave();
  }

 private:
  struct Open {
    std::string name;
    system::Descriptor folder;
    mode_t mode;
  };

  // The mode is set last because one without write permission, such as 0555, could keep entries
  // from being made in the folder.
  void leave() {
    system::setMode(open_.back().folder.get(), open_.back().mode);
    open_.pop_back();
  }

  int root_;
  std::vector<Open> open_;
};

std::string joined(const ImagePath& folder, std::string_view name) {
  ImagePath path = folder;
  path.emplace_back(name);
  return displayed(path);
}

}  // namespace

void checkForExtraction(SquashfsImage& image) {
  image.forEachEntry([&](const ImagePath& folder, std::string_view name, ImageEntry& entry) {
    const std::string where = folder.empty() ? "its root" : displayed(folder);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
      throw RuntimeError("the image holds an entry named '" + std::string(name.substr(0, name.find('\0'))) + "' in " +
                         where + ", which is not a plain name");
    }
    if (!S_ISLNK(entry.type())) return;
    const std::string target = image.linkTarget(entry);
    if (!target.empty() && target.front() == '/') {
      throw RuntimeError("the image's link " + joined(folder, name) + " leads to the absolute path " + target +
                         ", out of the image");
    }
    // A link to a missing place inside the image passes, since resolve does not require the path
    // to exist.
    if (!image.resolve(folder, target)) {
      throw RuntimeError("the image's link " + joined(folder, name) + " (to " + target + ") leads out of the image");
    }
  });
}

void extract(SquashfsImage& image, int root, const std::optional<std::string>& pattern,
             const std::function<void(const std::string&)>& written) {
  FolderChain chain(root);
  image.forEachEntry([&](const ImagePath& folder, std::string_view name, ImageEntry& entry) {
    const std::string path = joined(folder, name);
    // With FNM_LEADING_DIR the pattern usr/lib takes in usr/lib/a.so and whatever else lies below
    // usr/lib.
    if (pattern && ::fnmatch(pattern->c_str(), path.c_str(), FNM_PATHNAME | FNM_LEADING_DIR) != 0) return;
    const std::string file(name);
    // This also makes parents that the pattern did not match; they keep the mode 0755 they were
    // entered with.
    const int into = chain.enter(folder);
    const mode_t type = entry.type();
    if (S_ISDIR(type)) {
      ImagePath inner = folder;
      inner.push_back(file);
      chain.enter(inner);
      chain.setFinalMode(safeMode(entry.permissions()));
    } else if (S_ISREG(type)) {
      const system::Descriptor out = system::createFileIn(into, file);
      image.readFile(entry, [&](std::string_view bytes) { system::writeAll(out.get(), bytes); });
      system::setMode(out.get(), safeMode(entry.permissions()));
    } else if (S_ISLNK(type)) {
      system::makeLinkIn(into, file, image.linkTarget(entry));
    } else {
      std::fprintf(stderr, "left out %s: a device, FIFO or socket\n", path.c_str());
      return;
    }
    written(path);
  });
  chain.leaveAll();
}

}  // namespace appimage
