// A process's memory limit on Linux: its cgroup v2's memory.max, and its
// parents'.

#include "cgroup.hpp"

#include <charconv>
#include <string_view>

#include "platform/paths.hpp"
#include "small_file.hpp"

namespace platform {

namespace {

constexpr std::size_t kCgroupFileLimit = 64 * 1024;

// The cgroup v2 path of this process: the "0::" line.
std::optional<std::string> unifiedCgroupPath(std::string_view list) {
  while (!list.empty()) {
    const std::size_t end = list.find('\n');
    const std::string_view line = list.substr(0, end);
    if (line.starts_with("0::/")) return std::string(line.substr(3));
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return std::nullopt;
}

std::optional<std::int64_t> memoryMax(const std::string& folder) {
  const auto text = detail::readSmallFile(folder + "/memory.max", kCgroupFileLimit);
  if (!text) return std::nullopt;
  std::int64_t bytes = 0;
  const char* end = text->data() + text->size();
  const auto [next, error] = std::from_chars(text->data(), end, bytes);
  if (error != std::errc() || (next != end && *next != '\n')) return std::nullopt;
  return bytes;
}

// Debian mounts the unified hierarchy at /sys/fs/cgroup; hybrid set-ups put
// it below, at /sys/fs/cgroup/unified.
std::optional<std::string> unifiedHierarchyRoot() {
  for (const char* root : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
    if (fileKind(std::string(root) + "/cgroup.controllers") == FileKind::regular) return root;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> cgroupMemoryLimit(const std::string& cgroupList, const std::string& hierarchyRoot) {
  const auto list = detail::readSmallFile(cgroupList, kCgroupFileLimit);
  if (!list) return std::nullopt;
  auto path = unifiedCgroupPath(*list);
  if (!path) return std::nullopt;
  const std::string root = standardizePath(hierarchyRoot);
  std::string folder = standardizePath(root + *path);
  if (!folder.starts_with(root)) return std::nullopt;
  // A parent's limit binds its children too, so every level counts.
  std::optional<std::int64_t> lowest;
  for (;;) {
    if (const auto limit = memoryMax(folder); limit && (!lowest || *limit < *lowest)) lowest = limit;
    if (folder.size() <= root.size()) return lowest;
    folder.resize(folder.find_last_of('/'));
  }
}

std::optional<std::int64_t> processMemoryLimit() {
  const auto root = unifiedHierarchyRoot();
  return root ? cgroupMemoryLimit("/proc/self/cgroup", *root) : std::nullopt;
}

}  // namespace platform
