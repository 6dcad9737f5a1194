#pragma once

#include "package/package_format.hpp"

namespace make_bundle {

// AppImages ("appimage"), one executable file that runs the bundle on any
// Linux desktop without installing it: the AppImage runtime the tool
// carries, its update information (--update-information) in the runtime's
// .upd_info section, then a SquashFS image made with mksquashfs of an
// AppDir holding the bundle (without the start-up archive the plan leaves
// out), AppRun, the desktop entry, the icon and .DirIcon at its top, the
// icons and MIME types where the packages install them, and the libraries it
// carries. With update information, a .zsync file of it goes beside it,
// made with zsyncmake. Named NAME-VERSION-ARCH.AppImage, the machine as the
// kernel names it.
const PackageFormat& appImagePackageFormat();

}  // namespace make_bundle
