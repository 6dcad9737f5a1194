# GNUstep's Foundation and AppKit on Linux, found through gnustep-config, and
# where GNUstep differs from Apple's system.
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
target_compile_definitions(platform PRIVATE GNUSTEP_GUI_LIBRARY="${CMAKE_MATCH_1}")

target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/system_differences.mm)
target_sources(platform_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/thread_end_pool.mm)

# What of darwin/ GNUstep's headers can compile, compiled and never linked,
# so that it keeps compiling where no Mac builds it. The rest needs what
# only Apple declares: system_differences.mm NSOperatingSystemVersion and
# NSAlertStyleCritical, child_watch.cpp a kqueue (<sys/event.h>).
add_library(darwin_compile_check OBJECT ${PROJECT_SOURCE_DIR}/platform/src/darwin/apple_system.mm
                                        ${PROJECT_SOURCE_DIR}/platform/src/darwin/thread_end_pool.mm)
target_include_directories(darwin_compile_check PRIVATE ${PROJECT_SOURCE_DIR}/platform/include ${PLATFORM_LAYER_DIRS})
target_link_libraries(darwin_compile_check PRIVATE cocoa_foundation project_options)
