// On Linux the loader's search path is LD_LIBRARY_PATH, and a runtime's VM
// is a libjvm.so.

#include "platform/library_path.hpp"

#include <cstdlib>
#include <string>

#include "platform/paths.hpp"

namespace platform {

void removeJavaVirtualMachinesFromLibraryPath() {
  const char* current = std::getenv("LD_LIBRARY_PATH");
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
    if (!folder.empty() && fileKind(appendPathComponent(folder, "libjvm.so")) == FileKind::regular) {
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
    ::unsetenv("LD_LIBRARY_PATH");
  } else {
    ::setenv("LD_LIBRARY_PATH", kept.c_str(), 1);
  }
}

}  // namespace platform
