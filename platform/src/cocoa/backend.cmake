# The Cocoa back end: Foundation and AppKit, in Objective-C++ with manual
# reference counting. On Linux they come from GNUstep.

# The bridge library's pieces: the UI thread, autorelease pool, call stack and
# string object (Foundation); the file panel and full-screen state (AppKit);
# the window-tabbing switch.
# GNUstep's runtime is GCC's: its Objective-C++ compiler is the C++ one.
if(NOT APPLE AND NOT CMAKE_OBJCXX_COMPILER)
  set(CMAKE_OBJCXX_COMPILER ${CMAKE_CXX_COMPILER})
endif()
enable_language(OBJCXX)
set_target_properties(platform platform_ui platform_desktop PROPERTIES OBJCXX_VISIBILITY_PRESET hidden)
add_library(cocoa_foundation INTERFACE)
add_library(cocoa_appkit INTERFACE)
# CMake knows no language standards of GCC's Objective-C++.
target_compile_options(cocoa_foundation INTERFACE $<$<COMPILE_LANGUAGE:OBJCXX>:-std=c++20>)
if(APPLE)
  target_compile_options(cocoa_foundation INTERFACE $<$<COMPILE_LANGUAGE:OBJCXX>:-fno-objc-arc>)
  target_link_libraries(cocoa_foundation INTERFACE "-framework Foundation")
  target_link_libraries(cocoa_appkit INTERFACE cocoa_foundation "-framework AppKit")
else()
  find_program(GNUSTEP_CONFIG gnustep-config REQUIRED)
  execute_process(COMMAND ${GNUSTEP_CONFIG} --objc-flags OUTPUT_VARIABLE gnustep_objc_flags
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${GNUSTEP_CONFIG} --base-libs OUTPUT_VARIABLE gnustep_base_libs
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${GNUSTEP_CONFIG} --gui-libs OUTPUT_VARIABLE gnustep_gui_libs
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(gnustep_objc_flags UNIX_COMMAND "${gnustep_objc_flags}")
  separate_arguments(gnustep_base_libs UNIX_COMMAND "${gnustep_base_libs}")
  separate_arguments(gnustep_gui_libs UNIX_COMMAND "${gnustep_gui_libs}")
  # Of GNUstep's flags only the definitions, the runtime's options and the
  # header folders, the latter as system headers, whose warnings are
  # GNUstep's; the build type chooses optimization and debug information.
  set(gnustep_headers "")
  set(gnustep_options "")
  foreach(flag ${gnustep_objc_flags})
    if(flag MATCHES "^-I(/.+)")
      if(IS_DIRECTORY "${CMAKE_MATCH_1}")
        list(APPEND gnustep_headers "${CMAKE_MATCH_1}")
      endif()
    elseif(flag MATCHES "^-D|^-f|^-pthread$")
      list(APPEND gnustep_options "${flag}")
    endif()
  endforeach()
  target_include_directories(cocoa_foundation SYSTEM INTERFACE ${gnustep_headers})
  # GCC warns -Wsubobject-linkage inside GNUstep's headers.
  target_compile_options(cocoa_foundation INTERFACE
    "$<$<COMPILE_LANGUAGE:OBJCXX>:${gnustep_options};-Wno-subobject-linkage>")
  target_link_libraries(cocoa_foundation INTERFACE ${gnustep_base_libs})
  target_link_libraries(cocoa_appkit INTERFACE cocoa_foundation ${gnustep_gui_libs})
endif()

# The string object's type: Foundation's class, opaque to C++.
target_include_directories(platform_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_sources(platform_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/autorelease_pool.mm
  ${CMAKE_CURRENT_LIST_DIR}/call_stack.mm
  ${CMAKE_CURRENT_LIST_DIR}/string.mm
  ${CMAKE_CURRENT_LIST_DIR}/ui_thread.mm
)
target_link_libraries(platform_ui PUBLIC cocoa_foundation)

target_sources(platform_desktop PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/file_panel.mm
  ${CMAKE_CURRENT_LIST_DIR}/full_screen.mm
)
target_link_libraries(platform_desktop PUBLIC cocoa_appkit)
if(NOT APPLE)
  # GNUstep draws through X11: the file panel probes the display as the
  # Linux back end does, before a connection that could wait for ever.
  target_sources(platform_desktop PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../linux/x_display.cpp)
  target_include_directories(platform_desktop PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../linux)
endif()

target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/window_tabbing.mm)
target_link_libraries(platform PUBLIC cocoa_appkit)
