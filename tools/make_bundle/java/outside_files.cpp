/*
 * Finds the file paths inside JVM options and Class-Path entries, so that a caller can rewrite or
 * locate them. The options go through one pass, which copies what holds no such path and hands
 * each path of the others to the caller's function. Class-Path entries are URLs instead: scheme
 * and host are cut off first, percent escapes are decoded last. Nothing here touches the disk or
 * keeps state between calls.
 */
#include "java/outside_files.hpp"

#include <array>
#include <string_view>

namespace make_bundle {

namespace {

// The options whose value is a list of paths separated by ':'.
constexpr std::array<std::string_view, 3> kPathListOptions = {"--module-path", "-p", "--upgrade-module-path"};
constexpr std::string_view kAgent = "-javaagent:";

// Empty entries are copied without a call to change, so "a::b" keeps both colons. The loop still
// runs when start equals the size, which keeps a trailing ':' too.
std::string changedList(const std::string& list, const std::function<std::string(const std::string&)>& change) {
  std::string changed;
  std::size_t start = 0;
  for (std::size_t end = list.find(':'); start <= list.size(); end = list.find(':', start)) {
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(start, end - start);
    if (start > 0) changed += ':';
    changed += entry.empty() ? entry : change(entry);
    start = end + 1;
  }
  return changed;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::vector<std::string> changedOptionPaths(const std::vector<std::string>& options,
                                            const std::function<std::string(const std::string&)>& change) {
  std::vector<std::string> changed;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const std::string& option = options[i];
    bool done = false;
    for (const auto name : kPathListOptions) {
      // A list option that comes last has no value and is copied unchanged below. Otherwise ++i
      // takes the value along, so that the outer loop does not read it as an option.
      if (option == name && i + 1 < options.size()) {
        changed.push_back(option);
        changed.push_back(changedList(options[++i], change));
        done = true;
      } else if (name.starts_with("--") && option.starts_with(std::string(name) + "=")) {
        // Only the long names have this joined form; "-p=x" is copied as it is.
        changed.push_back(std::string(name) + "=" + changedList(option.substr(name.size() + 1), change));
        done = true;
      }
      if (done) break;
    }
    if (done) continue;
    if (option.starts_with(kAgent) && option.size() > kAgent.size()) {
      // -javaagent:JAR=ARGUMENTS
      const auto equals = option.find('=', kAgent.size());
      const std::string jar =
          option.substr(kAgent.size(), equals == std::string::npos ? equals : equals - kAgent.size());
      changed.push_back(std::string(kAgent) + change(jar) + (equals == std::string::npos ? "" : option.substr(equals)));
      continue;
    }
    changed.push_back(option);
  }
  return changed;
}

std::string decodedUrl(std::string_view url) {
  std::string text;
  for (std::size_t i = 0; i < url.size(); ++i) {
    // "%20" becomes one byte, 2 * 16 + 0 = 32. A '%' without two hex digits after it stays as
    // text, and a decoded byte is not read again: "%2541" gives "%41".
    const int high = url[i] == '%' && i + 2 < url.size() ? hexDigit(url[i + 1]) : -1;
    const int low = high < 0 ? -1 : hexDigit(url[i + 2]);
    if (low < 0) {
      text += url[i];
      continue;
    }
    text += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return text;
}

bool namesOutside(const std::string& path) { return path.starts_with('/'); }

std::optional<std::filesystem::path> classPathFile(const std::string& entry) {
  std::string_view path = entry;
  if (path.starts_with("file:")) {
    path.remove_prefix(5);
    // file:///a and file://localhost/a name /a.
    if (path.starts_with("//")) {
      path.remove_prefix(2);
      const auto slash = path.find('/');
      if (slash == std::string_view::npos || (slash > 0 && path.substr(0, slash) != "localhost")) return std::nullopt;
      path.remove_prefix(slash);
    }
  }
  if (!path.starts_with('/')) return std::nullopt;
  // Decoded only now, so that an escaped slash is not taken for the end of the host. Normalizing
  // works on the text alone: /a/../b gives /b.
  return std::filesystem::path(decodedUrl(path)).lexically_normal();
}

}  // namespace make_bundle
