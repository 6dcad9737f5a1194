#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace make_bundle {

// A default application kept: the MIME type and the desktop file ID that
// opens it now.
using KeptDefault = std::pair<std::string, std::string>;

// What the user's desktop opens MIME types with, read as the freedesktop.org
// rules for MIME applications have it: the mimeapps.list files of the
// configuration folders and of the applications folders, the user's before
// the system's, name defaults and added associations; mimeinfo.cache lists
// the entries that name each type.
struct TypeHandlers {
  std::vector<std::string> handled;  // types another application opens, as given
  // For those of them without a default: the application that opens them
  // now, the first the desktop finds. An entry of the user's own folder
  // comes first and would become their default.
  std::vector<KeptDefault> keep;
};

// The handlers of the types apart from the entry ownId (the bundle's own,
// from an earlier install).
TypeHandlers typeHandlers(const std::vector<std::string>& types, const std::string& ownId);

// The user's ${XDG_CONFIG_HOME:-~/.config}/mimeapps.list.
std::filesystem::path userMimeApps();

// The text of a mimeapps.list with these defaults added to its
// [Default Applications] group, everything else as it was.
std::string withDefaults(const std::string& text, const std::vector<KeptDefault>& defaults);

}  // namespace make_bundle
