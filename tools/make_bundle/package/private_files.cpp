#include "package/private_files.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "model/tool_error.hpp"
#include "platform/file_status.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// How many files the message names before it counts the rest.
constexpr std::size_t kNamed = 5;

// The files and folders met, by device and inode, so that links leading
// back into a folder already seen never go round a loop, and a file met twice
// is named once.
using Seen = std::set<std::pair<std::uint64_t, std::uint64_t>>;

// Read for others, which a package gives every file.
constexpr unsigned kReadableByOthers = 04;

struct Search {
  Seen seen;
  std::vector<std::string> found;  // as the message names them
};

// The path as met, and where it leads when it is a link.
std::string named(const fs::path& path) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(path, error))) return path.string();
  const fs::path target = fs::canonical(path, error);
  return error ? path.string() : path.string() + " (a link to " + target.string() + ")";
}

// What the copy cannot read or copy it names itself: here it is passed by.
void visit(const fs::path& path, Search& search) {
  const auto status = platform::fileStatus(path);
  if (!status || !search.seen.emplace(status->device, status->inode).second) return;
  if (status->kind == platform::FileStatus::Kind::regular) {
    if ((status->mode & kReadableByOthers) == 0) search.found.push_back(named(path));
    return;
  }
  if (status->kind != platform::FileStatus::Kind::folder) return;
  std::error_code error;
  std::vector<fs::path> entries;
  for (fs::directory_iterator entry(path, error); !error && entry != fs::directory_iterator(); entry.increment(error)) {
    entries.push_back(entry->path());
  }
  // In an order that does not depend on the file system.
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) visit(entry, search);
}

std::string joined(const std::vector<std::string>& names) {
  const std::size_t shown = names.size() > kNamed ? kNamed : names.size() - 1;
  std::string text;
  for (std::size_t i = 0; i < shown; ++i) text += (i == 0 ? "" : ", ") + names[i];
  if (names.size() > kNamed) return text + " and " + std::to_string(names.size() - kNamed) + " more files";
  return text + " and " + names.back();
}

}  // namespace

void refusePrivateFiles(const BundlePlan& plan, const BundleParts& parts) {
  if (!plan.package) return;
  Search search;
  if (plan.application) visit(*plan.application, search);
  for (const auto& folder : plan.folders) visit(folder.source, search);
  for (const auto& file : plan.files) {
    if (file.source != parts.launcher && file.source != parts.javaHome && file.source != parts.hostBridge) {
      visit(file.source, search);
    }
  }
  for (const auto& file : plan.package->files) {
    if (file.source) visit(*file.source, search);
  }
  if (plan.runtime.choice == RuntimeChoice::copy) visit(plan.runtime.source, search);
  if (search.found.empty()) return;
  const bool one = search.found.size() == 1;
  const std::string them = one ? "it" : "them";
  throw InputError((one ? search.found.front() + " is" : joined(search.found) + " are") +
                   " not readable by others, and a package installs " + them + " readable by all: chmod o+r " + them +
                   " if " + (one ? "it" : "they") + " may be published, else leave " + them + " out of the bundle");
}

}  // namespace make_bundle
