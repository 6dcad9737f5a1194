# Apple's systems: the Cocoa layer on Apple's Foundation and AppKit.
if(NOT APPLE)
  message(FATAL_ERROR "The macos flavour builds on Apple's systems; on Linux, the gnustep flavour builds the Cocoa layer")
endif()
set(PLATFORM_LAYERS shared posix cocoa darwin)
# ld64's forms: main the launcher's one export, and no library loaded that
# nothing uses. The bridge library exports what its sources mark as exports:
# the C++ runtime is the system's shared one, and the static libraries'
# symbols are hidden.
set(PLATFORM_LAUNCHER_LINK_OPTIONS "LINKER:-exported_symbol,_main" "LINKER:-dead_strip_dylibs")
set(PLATFORM_BRIDGE_LINK_OPTIONS "LINKER:-dead_strip_dylibs")
