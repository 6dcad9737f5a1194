#include "desktop/mime_handlers.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>

#include "desktop/desktop_entry.hpp"
#include "model/utf8_text.hpp"
#include "platform/environment.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaults = "[Default Applications]";

std::string_view trimmedLine(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && std::string_view(" \t\r\n").find(text.back()) != std::string_view::npos)
    text.remove_suffix(1);
  return text;
}

// A desktop file ID as mimeapps.list and mimeinfo.cache name one; anything
// else is skipped, as it could not be written back as it is.
bool isDesktopId(std::string_view id) {
  return id.size() > 8 && id.ends_with(".desktop") && id.front() != '.' &&
         std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == '_';
         });
}

// The groups of a key file: group name to its keys in lower case, each to
// its list of desktop file IDs.
using Groups = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

Groups readGroups(const fs::path& file) {
  Groups groups;
  std::ifstream in(file);
  std::string group;
  for (std::string line; std::getline(in, line);) {
    const std::string_view text = trimmedLine(line);
    if (text.empty() || text.front() == '#') continue;
    if (text.front() == '[') {
      group = std::string(text);
      continue;
    }
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    auto& ids = groups[group][asciiLowerCase(trimmedLine(text.substr(0, equals)))];
    std::string_view rest = trimmedLine(text.substr(equals + 1));
    while (!rest.empty()) {
      const auto end = std::min(rest.find(';'), rest.size());
      const std::string_view id = trimmedLine(rest.substr(0, end));
      if (isDesktopId(id)) ids.emplace_back(id);
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  }
  return groups;
}

std::vector<std::string> desktopNames() {
  const std::string current = platform::environmentVariable("XDG_CURRENT_DESKTOP").value_or("");
  std::vector<std::string> names;
  std::string_view rest = current;
  while (!rest.empty()) {
    const auto end = std::min(rest.find(':'), rest.size());
    if (end > 0) names.push_back(asciiLowerCase(rest.substr(0, end)));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return names;
}

}  // namespace

fs::path userMimeApps() { return userConfigHome() / "mimeapps.list"; }

TypeHandlers typeHandlers(const std::vector<std::string>& types, const std::string& ownId) {
  std::vector<fs::path> applications{userDataHome() / "applications"};
  for (const auto& folder : systemDataFolders()) applications.push_back(folder / "applications");
  // The mimeapps.list files in the order the desktop reads them: the
  // desktop's own before the common one in each folder.
  std::vector<fs::path> folders{userConfigHome()};
  for (const auto& folder : systemConfigFolders()) folders.push_back(folder);
  folders.insert(folders.end(), applications.begin(), applications.end());
  std::vector<Groups> lists;
  for (const auto& folder : folders) {
    for (const auto& desktop : desktopNames()) lists.push_back(readGroups(folder / (desktop + "-mimeapps.list")));
    lists.push_back(readGroups(folder / "mimeapps.list"));
  }
  std::vector<Groups> caches;
  for (const auto& folder : applications) caches.push_back(readGroups(folder / "mimeinfo.cache"));

  const auto installed = [&](const std::string& id) {
    std::error_code error;
    return std::any_of(applications.begin(), applications.end(),
                       [&](const fs::path& folder) { return fs::exists(folder / id, error); });
  };
  // The first installed entry a group of the files names for the type;
  // the bundle's own counts only when withOwn.
  const auto first = [&](const std::vector<Groups>& files, const std::string& group, const std::string& type,
                         bool withOwn) -> std::optional<std::string> {
    for (const auto& file : files) {
      const auto found = file.find(group);
      if (found == file.end()) continue;
      const auto ids = found->second.find(type);
      if (ids == found->second.end()) continue;
      for (const auto& id : ids->second) {
        if ((withOwn || id != ownId) && installed(id)) return id;
      }
    }
    return std::nullopt;
  };

  TypeHandlers handlers;
  for (const auto& type : types) {
    const std::string key = asciiLowerCase(type);
    // A default, even the bundle's own from the user's choice, stays.
    if (const auto chosen = first(lists, kDefaults, key, true)) {
      if (*chosen != ownId) handlers.handled.push_back(type);
      continue;
    }
    auto handler = first(lists, "[Added Associations]", key, false);
    if (!handler) handler = first(caches, "[MIME Cache]", key, false);
    if (!handler) continue;
    handlers.handled.push_back(type);
    handlers.keep.emplace_back(type, *handler);
  }
  return handlers;
}

std::string withDefaults(const std::string& text, const std::vector<KeptDefault>& defaults) {
  std::string added;
  for (const auto& [type, id] : defaults) added += type + "=" + id + ";\n";
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    line += c;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line + "\n");
  // After the group's last key, before the blank lines and comments that
  // lead to the next group.
  const auto group =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return trimmedLine(l) == kDefaults; });
  if (group == lines.end()) {
    std::string result;
    for (const auto& l : lines) result += l;
    if (!result.empty()) result += "\n";
    return result + std::string(kDefaults) + "\n" + added;
  }
  auto end = std::find_if(group + 1, lines.end(), [](const std::string& l) { return trimmedLine(l).starts_with('['); });
  while (end != group + 1) {
    const std::string_view previous = trimmedLine(*(end - 1));
    if (!previous.empty() && previous.front() != '#') break;
    --end;
  }
  std::string result;
  for (auto l = lines.begin(); l != lines.end(); ++l) {
    if (l == end) result += added;
    result += *l;
  }
  if (end == lines.end()) result += added;
  return result;
}

}  // namespace make_bundle
