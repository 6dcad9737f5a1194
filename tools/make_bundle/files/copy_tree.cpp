#include "files/copy_tree.hpp"

#include <system_error>
#include <utility>
#include <vector>

#include "files/write_file.hpp"
#include "model/path_within.hpp"
#include "model/tool_error.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// A folder copied whole: links into it become links into its copy.
struct CopiedTree {
  fs::path source;  // without links
  fs::path target;
};

struct FolderCopy {
  std::string what;               // the folder, for messages
  fs::path destination;           // the copy, without links
  std::vector<CopiedTree> trees;  // the folders being copied, outermost first
  std::vector<fs::path> linksToNothing;
};

[[noreturn]] void cannotCopy(const FolderCopy& copy, const fs::path& file, const std::string& why) {
  throw InputError("cannot copy " + copy.what + "'s file " + file.string() + ": " + why);
}

void copyEntry(const fs::path& source, const fs::path& target, FolderCopy& copy);

void copyContents(const fs::path& source, const fs::path& target, FolderCopy& copy) {
  std::error_code error;
  fs::create_directory(target, error);
  if (error) throw InputError("cannot write " + target.string() + ": " + error.message());
  for (fs::directory_iterator entry(source, error);; entry.increment(error)) {
    if (error) cannotCopy(copy, source, error.message());
    if (entry == fs::directory_iterator()) break;
    copyEntry(entry->path(), target / entry->path().filename(), copy);
  }
}

void copyTree(const fs::path& source, const fs::path& target, FolderCopy& copy) {
  std::error_code error;
  fs::path root = fs::canonical(source, error);
  if (error) cannotCopy(copy, source, error.message());
  // Copying a folder that holds the copy would never end.
  if (isWithin(copy.destination, root))
    cannotCopy(copy, source, "it leads to " + root.string() + ", which holds the bundle");
  copy.trees.push_back({std::move(root), target});
  copyContents(source, target, copy);
  copy.trees.pop_back();
}

void copyFileOrTree(const fs::path& source, const fs::path& target, FolderCopy& copy, fs::file_type type) {
  std::error_code error;
  if (type == fs::file_type::directory) {
    copyTree(source, target, copy);
  } else if (type == fs::file_type::regular) {
    copyFile(source, target, error);
    if (error) cannotCopy(copy, source, error.message());
  } else {
    cannotCopy(copy, source, "it is not a file, folder or link");
  }
}

// A link into a folder being copied stays a link, relative so that it leads
// into the copy; any other link is copied as what it leads to. Each link is
// therefore followed once and never round a loop.
void copyLink(const fs::path& source, const fs::path& target, FolderCopy& copy) {
  std::error_code error;
  const fs::path resolved = fs::canonical(source, error);
  // A link to nothing, such as the sources of a JDK installed without them,
  // has nothing to copy.
  if (error == std::errc::no_such_file_or_directory) {
    copy.linksToNothing.push_back(source);
    return;
  }
  if (error) cannotCopy(copy, source, error.message());
  for (auto tree = copy.trees.rbegin(); tree != copy.trees.rend(); ++tree) {
    if (!isWithin(resolved, tree->source)) continue;
    const fs::path destination =
        resolved == tree->source ? tree->target : tree->target / resolved.lexically_relative(tree->source);
    fs::create_symlink(destination.lexically_relative(target.parent_path()), target, error);
    if (error) throw InputError("cannot write " + target.string() + ": " + error.message());
    return;
  }
  const auto status = fs::status(source, error);
  if (error) cannotCopy(copy, source, error.message());
  copyFileOrTree(source, target, copy, status.type());
}

void copyEntry(const fs::path& source, const fs::path& target, FolderCopy& copy) {
  std::error_code error;
  const auto status = fs::symlink_status(source, error);
  if (error) cannotCopy(copy, source, error.message());
  if (status.type() == fs::file_type::symlink) {
    copyLink(source, target, copy);
  } else if (status.type() == fs::file_type::directory) {
    copyContents(source, target, copy);
  } else {
    copyFileOrTree(source, target, copy, status.type());
  }
}

}  // namespace

std::vector<fs::path> copyFolder(const fs::path& source, const fs::path& target, const std::string& what) {
  std::error_code error;
  fs::create_directories(target, error);
  if (error) throw InputError("cannot write " + target.string() + ": " + error.message());
  FolderCopy copy{what, fs::canonical(target, error), {}, {}};
  if (error) throw InputError("cannot write " + target.string() + ": " + error.message());
  copyTree(source, target, copy);
  return std::move(copy.linksToNothing);
}

}  // namespace make_bundle
