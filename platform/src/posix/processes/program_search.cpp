/*
 * Looks a bare program name up in PATH's absolute folders, in their order, and gives the first
 * regular file that may be executed.
 */
#include <algorithm>
#include <string_view>

#include "platform/environment.hpp"
#include "platform/file_status.hpp"
#include "platform/process.hpp"

namespace platform {

std::optional<std::string> programOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  const std::string path = environmentVariable("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
  std::string_view folders = path;
  while (!folders.empty()) {
    const auto end = std::min(folders.find(':'), folders.size());
    const std::string_view folder = folders.substr(0, end);
    // The last folder has no colon after it: for "/bin" end is 4, and min removes 4 characters,
    // not 5, which would pass the view's end.
    folders.remove_prefix(std::min(end + 1, folders.size()));
    if (!folder.starts_with('/')) continue;
    std::string candidate(folder);
    if (!candidate.ends_with('/')) candidate += '/';
    candidate += name;
    const auto status = fileStatus(candidate);
    if (status && status->kind == FileStatus::Kind::regular && mayExecute(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace platform
