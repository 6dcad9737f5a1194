#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "desktop/mime_handlers.hpp"

namespace make_bundle {

// After --install: update-mime-database on the mime folder when a package
// was placed, and update-desktop-database on the entry's applications
// folder when the entry names MIME types or the folder has a cache of them
// already (mimeinfo.cache, which maps types to entries). A tool that is not
// installed or fails is reported on standard error and fails nothing: the
// files are in place, and the desktop reads them when its caches are next
// brought up to date.
void refreshDesktopCaches(const std::filesystem::path& entry, bool entryHasMimeTypes,
                          const std::optional<std::filesystem::path>& mimePackage);

// After --install: adds the defaults the desktop had for the types the
// entry names to the user's mimeapps.list, so that the entry, which the
// desktop finds before the system's, does not take them over. A file that
// cannot be written is reported on standard error and fails nothing.
void keepDefaults(const std::vector<KeptDefault>& defaults);

}  // namespace make_bundle
