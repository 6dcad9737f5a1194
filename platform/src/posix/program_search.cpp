/*
 * Finds a bare program name in PATH's absolute folders and gives the first executable regular
 * file.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/file_status.hpp"
#include "platform/process.hpp"

namespace platform {

std::optional<std::string> programOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  const char* path = std::getenv("PATH");
  // The default serves only an unset PATH; an empty one leaves no folder to search.
  std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!folders.empty()) {
    const auto end = std::min(folders.find(':'), folders.size());
    const std::filesystem::path folder(folders.substr(0, end));
    folders.remove_prefix(std::min(end + 1, folders.size()));
    // An empty entry, as in "/bin::/usr/bin", counts as relative and is skipped too.
    if (folder.is_relative()) continue;
    const std::filesystem::path candidate = folder / name;
    std::error_code error;
    if (mayExecute(candidate) && std::filesystem::is_regular_file(candidate, error)) return candidate.string();
  }
  return std::nullopt;
}

}  // namespace platform
