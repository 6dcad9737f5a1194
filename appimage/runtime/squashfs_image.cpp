/*
 * Reads a SquashFS image that starts at an offset in an open file, through libsquashfuse. The
 * constructor checks the super block, opens the image, enlarges its block caches and sets up the
 * low-level state that lookups, link reading, traversal and file reading then share. That state is
 * not locked here, so threads that read at the same time need a Reader each from newReader. find
 * looks at exact paths without following links; resolve builds on it to follow them and to notice
 * when they leave the image. Damage is reported as a RuntimeError, a missing path as an empty
 * result.
 */
#include "squashfs_image.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime_error.hpp"
#include "system.hpp"

namespace appimage {

namespace {

// As the kernel gives up on a path through more links than this.
constexpr int kMostLinks = 40;
constexpr std::size_t kChunk = 128 * 1024;

// The state comes from calloc, so it is released with free once the library has let go of its
// contents.
void destroyState(sqfs_ll* state) {
  sqfs_ll_destroy(state);
  std::free(state);
}

// An empty result means no problem was found. The view points at string literals and so stays
// valid; the parts that vary go into detail.
std::string_view superBlockProblem(int fd, std::uint64_t offset, std::uint64_t fileSize, std::string& detail) {
  if (offset >= fileSize) return "no SquashFS image follows the runtime: the file ends where the image would start";
  const std::string bytes = system::readAt(fd, offset, sizeof(squashfs_super_block));
  squashfs_super_block block{};
  if (bytes.size() < sizeof block) return "the file is truncated: the SquashFS image after the runtime is cut short";
  std::memcpy(&block, bytes.data(), sizeof block);
  if (block.s_magic != SQUASHFS_MAGIC) {
    detail = " (offset " + std::to_string(offset) + ")";
    return "what follows the runtime is not a SquashFS image";
  }
  // The first check keeps this subtraction from wrapping. With the image at 1000 in a file of 5000
  // bytes, 4000 are left, so an image of 4500 is refused; extra bytes after the image are
  // accepted.
  if (block.bytes_used > fileSize - offset) {
    detail = ": it holds " + std::to_string(block.bytes_used) + " bytes, the file has " +
             std::to_string(fileSize - offset) + " after the runtime";
    return "the file is truncated";
  }
  return {};
}

// libsquashfuse keeps one decompressed data block and three fragment
// blocks. The kernel asks for a mapped library's or archive's pages in pieces
// smaller than a block and interleaved across files, so each piece would
// decompress its whole block again; a Java start reads its runtime that way.
// About 4 MiB of blocks are kept instead.
bool enlargeBlockCaches(sqfs& fs) {
  constexpr std::size_t kCachedBytes = std::size_t{4} << 20U;
  // Blocks of 128 KiB give 32 per cache; blocks of 1 MiB would give 4, which is raised to 8. A
  // block size of 0 counts as 1 to avoid dividing by zero.
  const std::size_t blocks = std::max<std::size_t>(kCachedBytes / std::max<std::uint32_t>(fs.sb.block_size, 1), 8);
  sqfs_cache data{};
  sqfs_cache fragments{};
  // Both new caches exist before an old one is destroyed, so a failure leaves fs as it was and the
  // caller can still destroy it. The assignments below hand the new caches to fs, which releases
  // them from then on.
  if (sqfs_block_cache_init(&data, blocks) != SQFS_OK) return false;
  if (sqfs_block_cache_init(&fragments, blocks) != SQFS_OK) {
    sqfs_cache_destroy(&data);
    return false;
  }
  sqfs_cache_destroy(&fs.data_cache);
  fs.data_cache = data;
  sqfs_cache_destroy(&fs.frag_cache);
  fs.frag_cache = fragments;
  return true;
}

void destroyReader(sqfs* fs) {
  sqfs_destroy(fs);
  std::free(fs);
}

std::string initProblem(sqfs_err error, sqfs& fs) {
  switch (error) {
    case SQFS_BADVERSION: {
      int major = 0;
      int minor = 0;
      sqfs_version(&fs, &major, &minor);
      return "the SquashFS image is of version " + std::to_string(major) + "." + std::to_string(minor) +
             ", which the runtime does not read";
    }
    case SQFS_BADCOMP:
      return std::string("the SquashFS image is compressed with ") + sqfs_compression_name(sqfs_compression(&fs)) +
             ", which the runtime does not read";
    default:
      return "the SquashFS image is damaged";
  }
}

bool isLink(mode_t type) { return S_ISLNK(type); }

}  // namespace

// The path usr, bin becomes usr/bin; the image's root becomes an empty text.
std::string displayed(const ImagePath& path) {
  std::string text;
  for (const auto& name : path) text += (text.empty() ? "" : "/") + name;
  return text;
}

mode_t ImageEntry::type() const { return sqfs_mode(inode.base.inode_type) & S_IFMT; }
mode_t ImageEntry::permissions() const { return inode.base.mode & 07777; }

SquashfsImage::SquashfsImage(int fd, std::uint64_t offset, std::uint64_t fileSize) : state_(nullptr, destroyState) {
  std::string detail;
  if (const auto problem = superBlockProblem(fd, offset, fileSize, detail); !problem.empty()) {
    throw RuntimeError(std::string(problem) + detail);
  }
  // The state stays a raw pointer until its setup is complete, because destroyState expects a
  // finished one. Each failure before that undoes just the steps that succeeded.
  auto* state = static_cast<sqfs_ll*>(std::calloc(1, sizeof(sqfs_ll)));
  if (state == nullptr) throw RuntimeError("out of memory");
  if (const sqfs_err error = sqfs_init(&state->fs, fd, static_cast<std::size_t>(offset)); error != SQFS_OK) {
    // The message may read the version or compression from the state, so it has to be built before
    // the state is freed.
    std::string problem = initProblem(error, state->fs);
    std::free(state);
    throw RuntimeError(problem);
  }
  if (!enlargeBlockCaches(state->fs)) {
    sqfs_destroy(&state->fs);
    std::free(state);
    throw RuntimeError("out of memory");
  }
  if (sqfs_ll_init(state) != SQFS_OK) {
    sqfs_destroy(&state->fs);
    std::free(state);
    throw RuntimeError("the SquashFS image is damaged: its root cannot be read");
  }
  state_.reset(state);
}

SquashfsImage::~SquashfsImage() = default;

SquashfsImage::Reader SquashfsImage::newReader() const {
  const sqfs& image = state_->fs;
  auto* fs = static_cast<sqfs*>(std::calloc(1, sizeof(sqfs)));
  if (fs == nullptr) throw RuntimeError("out of memory");
  if (sqfs_init(fs, image.fd, image.offset) != SQFS_OK) {
    std::free(fs);
    throw RuntimeError("the SquashFS image cannot be read again");
  }
  // From here the reader owns fs, so the throw below releases it.
  Reader reader(fs, destroyReader);
  if (!enlargeBlockCaches(*fs)) throw RuntimeError("out of memory");
  return reader;
}

// An empty path gives the root. A link is returned as itself when it comes last, and ends the
// search when it comes earlier, since it is not a folder.
std::optional<ImageEntry> SquashfsImage::find(const ImagePath& path) {
  sqfs* fs = &state_->fs;
  ImageEntry entry;
  if (sqfs_inode_get(fs, &entry.inode, sqfs_inode_root(fs)) != SQFS_OK) {
    throw RuntimeError("the SquashFS image is damaged: its root cannot be read");
  }
  sqfs_name name{};
  for (const auto& component : path) {
    if (!S_ISDIR(entry.type())) return std::nullopt;
    sqfs_dir_entry found{};
    sqfs_dentry_init(&found, name);
    bool present = false;
    if (sqfs_dir_lookup(fs, &entry.inode, component.data(), component.size(), &found, &present) != SQFS_OK) {
      throw RuntimeError("the SquashFS image is damaged: the folder of " + displayed(path) + " cannot be read");
    }
    if (!present) return std::nullopt;
    if (sqfs_inode_get(fs, &entry.inode, sqfs_dentry_inode(&found)) != SQFS_OK) {
      throw RuntimeError("the SquashFS image is damaged: " + displayed(path) + " cannot be read");
    }
  }
  return entry;
}

std::string SquashfsImage::linkTarget(ImageEntry& link) {
  std::size_t size = 0;
  if (sqfs_readlink(&state_->fs, &link.inode, nullptr, &size) != SQFS_OK) {
    throw RuntimeError("the SquashFS image is damaged: a link cannot be read");
  }
  // The first call, without a buffer, only asked for the size. The extra byte leaves room for a
  // terminating zero, and the resize below cuts the text at the first one.
  std::string target(size + 1, '\0');
  if (sqfs_readlink(&state_->fs, &link.inode, target.data(), &size) != SQFS_OK) {
    throw RuntimeError("the SquashFS image is damaged: a link cannot be read");
  }
  target.resize(std::strlen(target.c_str()));
  return target;
}

std::optional<ImagePath> SquashfsImage::resolve(const ImagePath& folder, const std::string& target) {
  // One allowance serves the whole resolution, nested links included: 40 links are followed and
  // the next one throws, which ends a loop of links.
  int linksLeft = kMostLinks;
  return resolveWithin(folder, target, linksLeft);
}

// From usr/bin the target ../lib/x goes to usr, usr/lib and usr/lib/x. Names that the image lacks
// are kept as they are, so the result need not exist. Nothing is returned for an empty or absolute
// target, or for a step above the root.
std::optional<ImagePath> SquashfsImage::resolveWithin(ImagePath at, const std::string& target, int& linksLeft) {
  if (target.empty() || target.front() == '/') return std::nullopt;
  std::size_t start = 0;
  while (start <= target.size()) {
    // Without another slash, end is the target's size and start then passes it, which ends the
    // loop. Doubled and trailing slashes give empty components, which are skipped.
    const std::size_t end = std::min(target.find('/', start), target.size());
    const std::string component = target.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (at.empty()) return std::nullopt;
      at.pop_back();
      continue;
    }
    at.push_back(component);
    auto entry = find(at);
    if (!entry || !isLink(entry->type())) continue;
    if (--linksLeft < 0) throw RuntimeError("the links in the image at " + displayed(at) + " lead to one another");
    // A link's target counts from the folder that holds the link, so the link's own name comes off
    // first.
    at.pop_back();
    auto next = resolveWithin(at, linkTarget(*entry), linksLeft);
    if (!next) return std::nullopt;
    at = std::move(*next);
  }
  return at;
}

// The visitor gets the parent folder's path, and gets a folder itself before its contents. The
// name points into the traversal's current entry, so a visitor that keeps it has to copy it.
void SquashfsImage::forEachEntry(const std::function<void(const ImagePath&, std::string_view, ImageEntry&)>& visit) {
  sqfs* fs = &state_->fs;
  sqfs_traverse traversal{};
  if (sqfs_traverse_open(&traversal, fs, sqfs_inode_root(fs)) != SQFS_OK) {
    throw RuntimeError("the SquashFS image is damaged: its root cannot be read");
  }
  // Closes the traversal on each way out, also when the visitor throws.
  const std::unique_ptr<sqfs_traverse, void (*)(sqfs_traverse*)> closing(&traversal, sqfs_traverse_close);
  ImagePath folder;
  sqfs_err error = SQFS_OK;
  while (sqfs_traverse_next(&traversal, &error)) {
    if (traversal.dir_end) {
      // The root's own end arrives when the path is already empty.
      if (!folder.empty()) folder.pop_back();
      continue;
    }
    ImageEntry entry;
    if (sqfs_inode_get(fs, &entry.inode, sqfs_dentry_inode(&traversal.entry)) != SQFS_OK) {
      throw RuntimeError("the SquashFS image is damaged: an entry in " + displayed(folder) + " cannot be read");
    }
    const std::string_view name(traversal.entry.name, sqfs_dentry_name_size(&traversal.entry));
    visit(folder, name, entry);
    if (sqfs_dentry_is_dir(&traversal.entry)) folder.emplace_back(name);
  }
  // The loop ends both at the last entry and on a failure; only error tells them apart.
  if (error != SQFS_OK) throw RuntimeError("the SquashFS image is damaged: its folders cannot be read");
}

// The entry has to be a regular file, as its size is read from that part of the inode. A file of
// 300000 bytes arrives as 131072, 131072 and 37856 when the reads come back full; an empty one
// never reaches consume.
void SquashfsImage::readFile(ImageEntry& file, const std::function<void(std::string_view)>& consume) {
  const auto total = static_cast<sqfs_off_t>(file.inode.xtra.reg.file_size);
  std::string buffer(kChunk, '\0');
  for (sqfs_off_t done = 0; done < total;) {
    sqfs_off_t size = std::min<sqfs_off_t>(static_cast<sqfs_off_t>(kChunk), total - done);
    // The call sets size to what it read, and done advances by that. A read of nothing counts as
    // damage, since the loop would otherwise never end.
    if (sqfs_read_range(&state_->fs, &file.inode, done, &size, buffer.data()) != SQFS_OK || size <= 0) {
      throw RuntimeError("the SquashFS image is damaged: a file's data cannot be read");
    }
    consume(std::string_view(buffer.data(), static_cast<std::size_t>(size)));
    done += size;
  }
}

}  // namespace appimage
