#pragma once

#include "platform/dynamic_library.hpp"

namespace platform::detail {

// GTK 3 by its versioned name, which every distribution's GTK 3 installs.
inline constexpr char kGtkLibraryName[] = "libgtk-3.so.0";
// Why no dialog of GTK's can be shown where it is missing, as a reason that
// follows a colon.
inline constexpr char kGtkMissing[] = "GTK 3 (libgtk-3.so.0) is not installed or cannot be loaded";

// GTK 3, loaded on first use and kept for the process's life (GTK cannot be
// unloaded once started): the handle through which its functions and GDK's
// and GLib's, which it links, are found. Null where the loader cannot load
// it, so that the launcher and the bridge library start without a desktop.
// Safe to call from any thread.
const DynamicLibrary* gtkLibrary();

}  // namespace platform::detail
