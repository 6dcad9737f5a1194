# The Linux kernel and loader, the JDKs built for Linux and the X server, on
# which the Linux flavour and GNUstep both run: child processes watched
# through a pidfd (NSTask cannot bound the time a grandchild holds the pipes)
# and ended with their parent, deferred signals heard through a signalfd,
# files copied by sendfile and moved by renameat2, the ELF checks and the
# runtime library's name (libjli.so), LD_LIBRARY_PATH, the cgroup's memory
# limit, the languages of the locale variables (which GNUstep reads too), the
# Java preferences tree that Linux's JDKs write, the probe of the X display
# and the windows of other processes (GNUstep's are X11 windows like any
# other client's).
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cgroup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/child_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/copy_bytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dynamic_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_moves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/java_preferences.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parent_death.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preferred_localizations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/signal_wait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x_display.cpp
)
# Linked in statically, like the C++ runtime of the launcher: loading shared
# C++ libraries would cost more start-up time than all the launcher's work.
find_library(PUGIXML_STATIC NAMES libpugixml.a REQUIRED)
target_link_libraries(platform PRIVATE ${PUGIXML_STATIC})

# The questions about windows share one XCB helper: the windows of other
# processes here, the X11 window state in freedesktop/.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)
add_library(platform_xcb STATIC ${CMAKE_CURRENT_LIST_DIR}/xcb_windows.cpp)
target_include_directories(platform_xcb PRIVATE ${PLATFORM_LAYER_DIRS})
target_link_libraries(platform_xcb PRIVATE platform project_options PUBLIC PkgConfig::XCB)
target_sources(platform_windows PRIVATE ${CMAKE_CURRENT_LIST_DIR}/process_windows.cpp)
target_link_libraries(platform_windows PRIVATE platform_xcb)
