#include "platform/paths.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The file-system calls of POSIX, the same on Linux and macOS; the path
// arithmetic is shared/path_arithmetic.cpp, and where the home, temporary and
// executable paths come from is each flavour's.
namespace platform {

FileKind fileKind(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return FileKind::missing;
  }
  if (S_ISDIR(info.st_mode)) return FileKind::directory;
  return S_ISREG(info.st_mode) ? FileKind::regular : FileKind::other;
}

std::optional<std::string> resolvedPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

bool changeDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::optional<std::vector<std::string>> listDirectory(const std::string& path) {
  struct Closer {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, Closer> dir(::opendir(path.c_str()));
  if (!dir) {
    return std::nullopt;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") {
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace platform
