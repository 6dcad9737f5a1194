// On Linux the user domain follows XDG: the folders of
// $XDG_CONFIG_HOME/user-dirs.dirs (Videos for Movies; one set to $HOME is
// switched off; one not listed is the English default under the home
// folder), $XDG_DATA_HOME for Library and Application Support,
// $XDG_CACHE_HOME for Caches, $XDG_STATE_HOME for Autosaved Information and
// ~/Applications. The local domain is /usr/local/share, /var/cache, /opt and
// /home; the network and system domains have no folders.

#include "platform/standard_folders.hpp"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/paths.hpp"
#include "small_file.hpp"
#include "xdg.hpp"

namespace platform {

namespace {

constexpr std::size_t kUserDirsLimit = 64 * 1024;

std::string home() { return standardizePath(homeDirectory()); }

// The value after "NAME=" in shell syntax: double quotes with backslash
// escapes, or a bare word.
std::string shellValue(std::string_view text) {
  std::string value;
  if (text.empty() || text.front() != '"') {
    const std::size_t end = text.find_first_of(" \t#");
    return std::string(text.substr(0, end));
  }
  for (std::size_t i = 1; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    value += text[i];
  }
  return value;
}

// The folder that a user-dirs.dirs value names: "$HOME/…" (or "${HOME}/…")
// inside the home folder, or an absolute path. Anything else is not a value
// the file format allows and is passed over.
std::optional<std::string> userDirValue(const std::string& value) {
  for (const std::string_view prefix : {std::string_view("$HOME"), std::string_view("${HOME}")}) {
    if (value.starts_with(prefix) && (value.size() == prefix.size() || value[prefix.size()] == '/')) {
      return standardizePath(home() + "/" + value.substr(prefix.size()));
    }
  }
  if (value.starts_with('/')) return standardizePath(value);
  return std::nullopt;
}

// The last valid assignment of the variable in user-dirs.dirs, as the shell
// that sources the file would see it.
std::optional<std::string> userDirsEntry(std::string_view variable) {
  const auto text = detail::readSmallFile(
      appendPathComponent(detail::xdgBaseDirectory("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs"), kUserDirsLimit);
  if (!text) return std::nullopt;
  std::optional<std::string> found;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) continue;
    line.remove_prefix(start);
    if (!line.starts_with(variable) || line.substr(variable.size()).find('=') != 0) continue;
    if (auto value = userDirValue(shellValue(line.substr(variable.size() + 1)))) found = std::move(value);
  }
  return found;
}

// A user folder; a folder set to the home folder itself is switched off.
std::optional<std::string> userDirectory(std::string_view variable, const char* fallback) {
  const std::string homePath = home();
  const std::string path = userDirsEntry(variable).value_or(appendPathComponent(homePath, fallback));
  if (path == homePath) return std::nullopt;
  return path;
}

std::optional<std::string> userDomainPath(SearchPathDirectory directory) {
  switch (directory) {
    case NSLibraryDirectory:
    case NSApplicationSupportDirectory:
      return detail::xdgBaseDirectory("XDG_DATA_HOME", ".local/share");
    case NSCachesDirectory:
      return detail::xdgBaseDirectory("XDG_CACHE_HOME", ".cache");
    case NSAutosavedInformationDirectory:
      return detail::xdgBaseDirectory("XDG_STATE_HOME", ".local/state");
    case NSApplicationDirectory:
      return appendPathComponent(home(), "Applications");
    case NSDocumentDirectory:
      return userDirectory("XDG_DOCUMENTS_DIR", "Documents");
    case NSDesktopDirectory:
      return userDirectory("XDG_DESKTOP_DIR", "Desktop");
    case NSDownloadsDirectory:
      return userDirectory("XDG_DOWNLOAD_DIR", "Downloads");
    case NSMoviesDirectory:
      return userDirectory("XDG_VIDEOS_DIR", "Videos");
    case NSMusicDirectory:
      return userDirectory("XDG_MUSIC_DIR", "Music");
    case NSPicturesDirectory:
      return userDirectory("XDG_PICTURES_DIR", "Pictures");
    case NSSharedPublicDirectory:
      return userDirectory("XDG_PUBLICSHARE_DIR", "Public");
    case NSUserDirectory:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> localDomainPath(SearchPathDirectory directory) {
  switch (directory) {
    case NSLibraryDirectory:
    case NSApplicationSupportDirectory:
      return "/usr/local/share";
    case NSCachesDirectory:
      return "/var/cache";
    case NSApplicationDirectory:
      return "/opt";
    case NSUserDirectory:
      return "/home";
    default:
      return std::nullopt;
  }
}

std::string abbreviateHome(const std::string& path) {
  const std::string homePath = home();
  if (homePath == "/" || !path.starts_with(homePath)) return path;
  if (path.size() == homePath.size()) return "~";
  return path[homePath.size()] == '/' ? "~" + path.substr(homePath.size()) : path;
}

}  // namespace

namespace detail {

std::string xdgBaseDirectory(const char* variable, const char* fallback) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
    return standardizePath(value);
  }
  return appendPathComponent(home(), fallback);
}

}  // namespace detail

std::vector<std::string> searchPathForDirectoriesInDomains(SearchPathDirectory directory,
                                                           SearchPathDomainMask domainMask, bool expandTilde) {
  std::vector<std::string> paths;
  if ((domainMask & NSUserDomainMask) != 0) {
    if (auto path = userDomainPath(directory)) paths.push_back(expandTilde ? *path : abbreviateHome(*path));
  }
  if ((domainMask & NSLocalDomainMask) != 0) {
    if (auto path = localDomainPath(directory)) paths.push_back(std::move(*path));
  }
  return paths;
}

}  // namespace platform
