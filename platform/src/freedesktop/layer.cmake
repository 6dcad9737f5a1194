# The Linux flavour's own answers where the Cocoa layer gives them on the
# others: the freedesktop desktop (libplist, the XDG folders, GTK 3 and X11,
# GLib and ICU) and the process's own facts (home, executable, memory,
# sandbox, system log, call stacks).
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/alert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modifier_flags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/privileges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/standard_folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user_defaults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_tabbing.cpp
)

# GLib for the UI thread's loop, ICU for Normalization Form C.
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET GLOBAL glib-2.0)
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
find_package(Threads REQUIRED)
target_sources(platform_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/autorelease_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/call_stack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_thread.cpp
)
# The string object's type, and its operations inline.
target_include_directories(platform_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_link_libraries(platform_ui PRIVATE PkgConfig::GLIB PkgConfig::ICU_UC Threads::Threads)

# GTK's file chooser and the X11 window state, which asks through the linux
# layer's XCB helper.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
target_sources(platform_desktop PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/file_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/full_screen.cpp
)
target_link_libraries(platform_desktop PRIVATE PkgConfig::GTK3 PkgConfig::X11 platform_xcb)
