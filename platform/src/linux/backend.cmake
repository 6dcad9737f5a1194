# The Linux back end: libplist, the XDG folders, GTK 3 and X11, GLib and ICU.

target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/alert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dynamic_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/environment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/java_preferences.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modifier_flags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parent_death.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preferred_localizations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/privileges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/standard_folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user_defaults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_tabbing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x_display.cpp
)
# Linked in statically, like the C++ runtime of the launcher: loading shared
# C++ libraries would cost more start-up time than all the launcher's work.
find_library(PUGIXML_STATIC NAMES libpugixml.a REQUIRED)
target_link_libraries(platform PRIVATE ${PUGIXML_STATIC})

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

# GTK's file chooser, the X11 window state and the windows of other
# processes; the questions about windows share one XCB helper.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)
add_library(platform_xcb STATIC ${CMAKE_CURRENT_LIST_DIR}/xcb_windows.cpp)
target_include_directories(platform_xcb PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(platform_xcb PRIVATE platform project_options PUBLIC PkgConfig::XCB)
target_sources(platform_desktop PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/file_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/full_screen.cpp
)
target_link_libraries(platform_desktop PRIVATE PkgConfig::GTK3 PkgConfig::X11 platform_xcb)
target_sources(platform_windows PRIVATE ${CMAKE_CURRENT_LIST_DIR}/process_windows.cpp)
target_link_libraries(platform_windows PRIVATE platform_xcb)
