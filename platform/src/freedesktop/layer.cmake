# The Linux flavour's own answers where the Cocoa layer gives them on the
# others: the freedesktop desktop (libplist, the XDG folders, GTK 3 and X11,
# ICU) and the process's own facts (home, executable, memory, sandbox, system
# log, call stacks). GTK is loaded at run time, by the alert and the file
# panel alike (gtk_library.cpp), so that neither the launcher nor the bridge
# library needs it to start.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/alert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtk_library.cpp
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

# ICU for Normalization Form C; the UI thread's loop is plain C++.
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
target_link_libraries(platform_ui PRIVATE PkgConfig::ICU_UC Threads::Threads)

# GTK's file chooser and the X11 window state, which asks through the linux
# layer's XCB helper. GTK's headers only: its functions are looked up in the
# GTK loaded at run time (file_panel_gtk.cpp). The X11 and XCB client
# libraries stay linked, as on every desktop that has a display at all.
pkg_check_modules(GTK3 REQUIRED gtk+-3.0)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
target_sources(platform_desktop PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/file_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_panel_gtk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/full_screen.cpp
)
target_include_directories(platform_desktop SYSTEM PRIVATE ${GTK3_INCLUDE_DIRS})
target_link_libraries(platform_desktop PRIVATE PkgConfig::X11 platform_xcb)
