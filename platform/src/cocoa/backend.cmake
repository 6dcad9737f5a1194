# The Cocoa back end: Foundation and AppKit in Objective-C++, on Apple's
# systems or on GNUstep. Manual reference counting, so that the same files
# build with GCC's Objective-C runtime, which has no ARC.

# --- The platform library (the launcher's services) ---------------------------

# cocoa_foundation: what the launcher's services link; cocoa_appkit adds
# AppKit, for what shows windows.
add_library(cocoa_foundation INTERFACE)
add_library(cocoa_appkit INTERFACE)
target_link_libraries(cocoa_appkit INTERFACE cocoa_foundation)
if(APPLE)
  target_compile_options(cocoa_foundation INTERFACE $<$<COMPILE_LANGUAGE:OBJCXX>:-fno-objc-arc>)
  target_link_libraries(cocoa_foundation INTERFACE "-framework Foundation" "-framework AppKit")
else()
  find_program(GNUSTEP_CONFIG gnustep-config REQUIRED)
  execute_process(COMMAND ${GNUSTEP_CONFIG} --objc-flags OUTPUT_VARIABLE objc_flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${GNUSTEP_CONFIG} --base-libs OUTPUT_VARIABLE base_libs OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${GNUSTEP_CONFIG} --gui-libs OUTPUT_VARIABLE gui_libs OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(objc_flags UNIX_COMMAND "${objc_flags}")
  # Of gnustep-config's flags, the definitions and code generation options;
  # its warnings (and the debugging logs of GSWARN and GSDIAGNOSE),
  # optimization and dependency files are the build's own choice. Its headers
  # are system headers: they break -Wpedantic, -Wshadow and
  # -Wexpansion-to-defined, which then stay on for our code.
  set(gnustep_compile_options "")
  foreach(flag IN LISTS objc_flags)
    if(flag MATCHES "^-I(.+)$")
      if(NOT CMAKE_MATCH_1 STREQUAL "." AND IS_DIRECTORY "${CMAKE_MATCH_1}")
        target_include_directories(cocoa_foundation SYSTEM INTERFACE "${CMAKE_MATCH_1}")
      endif()
    elseif(flag MATCHES "^-(D|f|pthread)" AND NOT flag MATCHES "^-DGS(WARN|DIAGNOSE)$")
      list(APPEND gnustep_compile_options "${flag}")
    endif()
  endforeach()
  target_compile_options(cocoa_foundation INTERFACE $<$<COMPILE_LANGUAGE:OBJCXX>:${gnustep_compile_options}>)
  # The libraries, without -rdynamic: a program exports what it means to.
  foreach(target_libs cocoa_foundation:base_libs cocoa_appkit:gui_libs)
    string(REPLACE ":" ";" target_libs ${target_libs})
    list(GET target_libs 0 target)
    list(GET target_libs 1 libs)
    separate_arguments(flags UNIX_COMMAND "${${libs}}")
    foreach(flag IN LISTS flags)
      if(flag MATCHES "^-l")
        target_link_libraries(${target} INTERFACE "${flag}")
      elseif(flag MATCHES "^-L(.+)$")
        if(IS_DIRECTORY "${CMAKE_MATCH_1}")
          target_link_directories(${target} INTERFACE "${CMAKE_MATCH_1}")
        endif()
      elseif(NOT flag STREQUAL "-rdynamic")
        target_link_options(${target} INTERFACE "${flag}")
      endif()
    endforeach()
  endforeach()
  # AppKit, which the launcher loads when a dialog or the modifier keys need
  # it, by the name the loader knows it.
  find_library(GNUSTEP_GUI_LIBRARY_FILE gnustep-gui REQUIRED)
  execute_process(COMMAND readelf --dynamic ${GNUSTEP_GUI_LIBRARY_FILE} OUTPUT_VARIABLE gui_dynamic)
  if(NOT gui_dynamic MATCHES "Library soname: \\[([^]]+)\\]")
    message(FATAL_ERROR "${GNUSTEP_GUI_LIBRARY_FILE} names no soname")
  endif()
  set(GNUSTEP_GUI_SONAME ${CMAKE_MATCH_1})
endif()
# GCC reports -Wsubobject-linkage for GNUstep's own declarations seen from an
# Objective-C++ file; nothing in our code. CMake (3.25) knows no language
# standard flags for GCC's Objective-C++: the build's C++20 is given here.
target_compile_options(cocoa_foundation INTERFACE
  $<$<AND:$<COMPILE_LANGUAGE:OBJCXX>,$<CXX_COMPILER_ID:GNU>>:-std=c++20 -Wno-subobject-linkage>)

target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/alert.mm
  ${CMAKE_CURRENT_LIST_DIR}/foundation.mm
  ${CMAKE_CURRENT_LIST_DIR}/modifier_flags.mm
  ${CMAKE_CURRENT_LIST_DIR}/paths.mm
  ${CMAKE_CURRENT_LIST_DIR}/plist.mm
  ${CMAKE_CURRENT_LIST_DIR}/privileges.mm
  ${CMAKE_CURRENT_LIST_DIR}/standard_folders.mm
  ${CMAKE_CURRENT_LIST_DIR}/system_differences.mm
  ${CMAKE_CURRENT_LIST_DIR}/system_info.mm
  ${CMAKE_CURRENT_LIST_DIR}/system_log.mm
  ${CMAKE_CURRENT_LIST_DIR}/system_version.mm
  ${CMAKE_CURRENT_LIST_DIR}/user_defaults.mm
)
# The process environment is POSIX's own on both systems.
target_sources(platform PRIVATE ${PROJECT_SOURCE_DIR}/platform/src/linux/environment.cpp)
if(APPLE)
  target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/apple_system.mm ${CMAKE_CURRENT_LIST_DIR}/parent_death.cpp)
else()
  # GNUstep runs on Linux's kernel, loader and X server, with the JDKs built
  # for Linux: the child processes (watched through a pidfd, where NSTask
  # cannot bound the time a grandchild holds the pipes), the loader's checks
  # and the runtime library's name (libjli.so), LD_LIBRARY_PATH, the languages
  # of the locale variables (which GNUstep reads too), the Java preferences
  # tree that Linux's JDKs write and the probe of the X display are the Linux
  # back end's.
  set(linux_backend ${PROJECT_SOURCE_DIR}/platform/src/linux)
  target_sources(platform PRIVATE
    ${linux_backend}/dynamic_library.cpp
    ${linux_backend}/java_preferences.cpp
    ${linux_backend}/library_path.cpp
    ${linux_backend}/parent_death.cpp
    ${linux_backend}/preferred_localizations.cpp
    ${linux_backend}/process.cpp
    ${linux_backend}/x_display.cpp
  )
  target_include_directories(platform PRIVATE ${linux_backend})
  target_compile_definitions(platform PRIVATE GNUSTEP_GUI_LIBRARY="${GNUSTEP_GUI_SONAME}")
  find_library(PUGIXML_STATIC NAMES libpugixml.a REQUIRED)
  target_link_libraries(platform PRIVATE ${PUGIXML_STATIC})
endif()
target_link_libraries(platform PRIVATE cocoa_foundation)
# A static library's users link what it needs.
target_link_libraries(platform INTERFACE $<LINK_ONLY:cocoa_foundation>)

# --- The bridge library's pieces (platform_ui, platform_desktop) --------------

# The UI thread, autorelease pool, call stack and string object on
# Foundation; the string object's type is Foundation's class, opaque to C++.
target_include_directories(platform_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_sources(platform_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/autorelease_pool.mm
  ${CMAKE_CURRENT_LIST_DIR}/call_stack.mm
  ${CMAKE_CURRENT_LIST_DIR}/string.mm
  ${CMAKE_CURRENT_LIST_DIR}/ui_thread.mm
)
target_link_libraries(platform_ui PRIVATE cocoa_foundation INTERFACE $<LINK_ONLY:cocoa_foundation>)

# The file panel and the windows' state on AppKit.
target_sources(platform_desktop PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/file_panel.mm
  ${CMAKE_CURRENT_LIST_DIR}/full_screen.mm
)
target_link_libraries(platform_desktop PRIVATE cocoa_appkit INTERFACE $<LINK_ONLY:cocoa_appkit>)
if(NOT APPLE)
  # GNUstep draws through X11: the file panel probes the display, as the
  # Linux back end does, before a connection that could wait for ever.
  target_include_directories(platform_desktop PRIVATE ${PROJECT_SOURCE_DIR}/platform/src/linux)
endif()

# The windows of other processes: GNUstep's are X11 windows like any other
# client's, asked as the Linux back end asks; macOS gives no window a class
# (the Dock groups windows by their process's bundle), and its window list's
# titles need the screen-recording permission.
if(APPLE)
  target_sources(platform_windows PRIVATE ${CMAKE_CURRENT_LIST_DIR}/process_windows.mm)
else()
  pkg_check_modules(XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)
  add_library(platform_xcb STATIC ${PROJECT_SOURCE_DIR}/platform/src/linux/xcb_windows.cpp)
  target_include_directories(platform_xcb PRIVATE ${PROJECT_SOURCE_DIR}/platform/src/linux)
  target_link_libraries(platform_xcb PRIVATE platform project_options PUBLIC PkgConfig::XCB)
  target_sources(platform_windows PRIVATE ${PROJECT_SOURCE_DIR}/platform/src/linux/process_windows.cpp)
  target_include_directories(platform_windows PRIVATE ${PROJECT_SOURCE_DIR}/platform/src/linux)
  target_link_libraries(platform_windows PRIVATE platform_xcb)
endif()

# The window-tabbing switch asks AppKit's NSWindow at run time: the
# launcher links no AppKit.
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/window_tabbing.mm)
