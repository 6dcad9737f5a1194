#include "library_path_filter.hpp"

#include <cstdlib>
#include <string>

#include "platform/paths.hpp"

namespace platform::detail {

void removeFoldersHoldingLibrary(const char* variable, const char* library) {
  const char* current = std::getenv(variable);
  if (current == nullptr) return;
  const std::string path = current;
  std::string kept;
  bool removed = false;
  bool first = true;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string folder = path.substr(start, end - start);
    if (!folder.empty() && fileKind(appendPathComponent(folder, library)) == FileKind::regular) {
      removed = true;
    } else {
      if (!first) kept += ':';
      kept += folder;
      first = false;
    }
    start = end + 1;
  }
  if (!removed) return;
  if (first) {
    ::unsetenv(variable);
  } else {
    ::setenv(variable, kept.c_str(), 1);
  }
}

}  // namespace platform::detail
