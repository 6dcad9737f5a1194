#include "platform/paths.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

// The path arithmetic and the file-system calls of POSIX, the same on every
// back end; where the home, temporary and executable paths come from is each
// back end's.
namespace platform {

FileKind fileKind(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return FileKind::missing;
  }
  if (S_ISDIR(info.st_mode)) return FileKind::directory;
  return S_ISREG(info.st_mode) ? FileKind::regular : FileKind::other;
}

std::string appendPathComponent(const std::string& base, const std::string& component) {
  if (base.empty()) return component;
  if (component.empty()) return base;
  const bool baseSlash = base.back() == '/';
  const bool componentSlash = component.front() == '/';
  if (baseSlash && componentSlash) return base + component.substr(1);
  if (baseSlash || componentSlash) return base + component;
  return base + "/" + component;
}

std::string standardizePath(const std::string& path) {
  std::string expanded = path;
  if (!expanded.empty() && expanded[0] == '~' && (expanded.size() == 1 || expanded[1] == '/')) {
    expanded = homeDirectory() + expanded.substr(1);
  }
  const bool absolute = !expanded.empty() && expanded[0] == '/';
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= expanded.size()) {
    std::size_t end = expanded.find('/', start);
    if (end == std::string::npos) end = expanded.size();
    std::string part = expanded.substr(start, end - start);
    if (part.empty() || part == ".") {
      // dropped
    } else if (part == ".." && absolute) {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  return out;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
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
