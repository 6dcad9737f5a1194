# Linux with the freedesktop desktop: GTK 3, X11, XDG, GLib, ICU, libplist.
set(PLATFORM_LAYERS shared posix linux freedesktop)
# The Java runtime may enter main again: it is the launcher's one export.
# Loading and relocating the shared C++ runtime would be most of the
# launcher's start-up time.
set(PLATFORM_LAUNCHER_LINK_OPTIONS "LINKER:--dynamic-list=${PROJECT_SOURCE_DIR}/launcher/exports.list"
                                   "LINKER:--as-needed" -static-libstdc++ -static-libgcc)
# Only the exports the Java application and other native code use are
# dynamic symbols; the static libraries' and the C++ runtime's stay local.
set(PLATFORM_BRIDGE_LINK_OPTIONS "LINKER:--version-script=${PROJECT_SOURCE_DIR}/hostbridge/exports.map"
                                 "LINKER:--as-needed")
