#pragma once

#include <filesystem>
#include <optional>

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

}  // namespace make_bundle
