/*
 * Joins, normalises and rewrites path strings without looking at the files they name, so symbolic
 * links are not resolved. Only a leading "~" draws on something beyond the arguments, the home
 * directory.
 */
#include <string>
#include <utility>
#include <vector>

#include "platform/paths.hpp"

// The paths' arithmetic, on strings alone: the same on every system.
namespace platform {

std::string appendPathComponent(const std::string& base, const std::string& component) {
  if (base.empty()) return component;
  if (component.empty()) return base;
  const bool baseSlash = base.back() == '/';
  const bool componentSlash = component.front() == '/';
  if (baseSlash && componentSlash) return base + component.substr(1);
  if (baseSlash || componentSlash) return base + component;
  return base + "/" + component;
}

// Splits at slashes, drops empty and "." parts and rejoins the rest, so "/a//b/../c/" becomes
// "/a/c". A relative path keeps its "..", and one with no parts left, such as ".", becomes empty.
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
      // Above the root there is nothing to remove, so "/.." becomes "/".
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
    // Resuming after the inserted text keeps a replacement that contains from, such as "aa" for
    // "a", from matching forever.
    at += to.size();
  }
  return text;
}

}  // namespace platform
