# Foundation and AppKit in Objective-C++, on Apple's systems (with darwin/)
# or on GNUstep (with gnustep/). Manual reference counting, so that the same
# files build with GCC's Objective-C runtime, which has no ARC.

# cocoa_foundation: what the launcher's services link; cocoa_appkit adds
# AppKit, for what shows windows. The system's layer fills them in.
add_library(cocoa_foundation INTERFACE)
add_library(cocoa_appkit INTERFACE)
target_link_libraries(cocoa_appkit INTERFACE cocoa_foundation)
# GCC reports -Wsubobject-linkage for GNUstep's own declarations seen from an
# Objective-C++ file; nothing in our code. CMake (3.25) knows no language
# standard flags for GCC's Objective-C++: the build's C++20 is given here.
target_compile_options(cocoa_foundation INTERFACE
  $<$<AND:$<COMPILE_LANGUAGE:OBJCXX>,$<CXX_COMPILER_ID:GNU>>:-std=c++20 -Wno-subobject-linkage>)

# --- The platform library (the launcher's services) ---------------------------

target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/alert.mm
  ${CMAKE_CURRENT_LIST_DIR}/foundation.mm
  ${CMAKE_CURRENT_LIST_DIR}/modifier_flags.mm
  ${CMAKE_CURRENT_LIST_DIR}/paths.mm
  ${CMAKE_CURRENT_LIST_DIR}/plist.mm
  ${CMAKE_CURRENT_LIST_DIR}/privileges.mm
  ${CMAKE_CURRENT_LIST_DIR}/standard_folders.mm
  ${CMAKE_CURRENT_LIST_DIR}/system_info.mm
  ${CMAKE_CURRENT_LIST_DIR}/system_log.mm
  ${CMAKE_CURRENT_LIST_DIR}/system_version.mm
  ${CMAKE_CURRENT_LIST_DIR}/user_defaults.mm
  # The window-tabbing switch asks AppKit's NSWindow at run time: the
  # launcher links no AppKit.
  ${CMAKE_CURRENT_LIST_DIR}/window_tabbing.mm
)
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
