#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "model/request.hpp"
#include "package/package_plan.hpp"

namespace make_bundle {

// Refuses packages that would take over what the building system has, with
// a line naming the option that chooses otherwise: a name derived from the
// identifier that is a package the system has installed or its archive knows
// (dpkg-query, rpm, apt-cache), or a name given that is a package installed;
// a --command the system has as a program in /usr/bin, /bin, /usr/sbin,
// /sbin or /usr/local/bin, as an alternative or a manual page, or that a
// package owns (unless --replace-command); a file of the package's that is
// there already. The application's own earlier package (the same name,
// holding the same desktop entry) takes over nothing. A name given that the
// archive knows gets a warning.
void checkPackageTakesNothing(const BundleRequest& request, const PackagePlan& plan);

// The system's desktop entry with the desktop file ID IDENTIFIER.desktop, in
// the applications folder of ${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
// or a folder below it ("a-b.desktop" is also a/b.desktop), which the user's
// entry of that ID would hide.
std::optional<std::filesystem::path> systemDesktopEntry(const std::string& identifier);

}  // namespace make_bundle
