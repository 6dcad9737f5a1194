# Compiler warnings and the sanitizers, as targets that each of the project's
# own targets links: the checks CMake runs and the libraries it finds build
# without them, and a target shows what it is built with.

option(WARNINGS_AS_ERRORS "Fail the build on any compiler warning" OFF)
set(SANITIZER "" CACHE STRING "Instrument the build: address (with undefined behaviour), thread, or nothing")
set_property(CACHE SANITIZER PROPERTY STRINGS "" address thread)
option(FUZZING "Build the fuzz targets in fuzz/ (clang, with SANITIZER=address)" OFF)

add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  # GCC 12 reports -Wrestrict inside libstdc++'s own string concatenation at
  # -O3 (GCC bug 105651), never in code of ours.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>
  $<$<BOOL:${WARNINGS_AS_ERRORS}>:-Werror>)

# The AddressSanitizer runtime, a shared library with either compiler: an
# instrumented library loaded into a program that is not (the bridge library
# in the JVM) needs it loaded first, and the tests preload this file; an
# instrumented program that such a process starts then uses the same one; and
# an executable exports only its own symbols, as without the sanitizer.
set(SANITIZER_RUNTIME "")
if(SANITIZER STREQUAL "address")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(runtime_name libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so)
  else()
    set(runtime_name libasan.so)
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime_name}
                  OUTPUT_VARIABLE SANITIZER_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${SANITIZER_RUNTIME}" OR NOT EXISTS "${SANITIZER_RUNTIME}")
    message(FATAL_ERROR "The compiler does not know where ${runtime_name} is")
  endif()
endif()

# A target whose STATIC_SANITIZER_RUNTIME property is on keeps clang's
# runtime linked in: a fuzz target, where libFuzzer's C++ runtime would come
# before a shared one.
add_library(sanitizer_runtime INTERFACE)
if(SANITIZER STREQUAL "address")
  target_link_options(sanitizer_runtime INTERFACE -fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    get_filename_component(runtime_folder "${SANITIZER_RUNTIME}" DIRECTORY)
    target_link_options(sanitizer_runtime INTERFACE
      "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:STATIC_SANITIZER_RUNTIME>>>:-shared-libasan;LINKER:-rpath,${runtime_folder}>")
  endif()
endif()

add_library(sanitize_address INTERFACE)
target_compile_options(sanitize_address INTERFACE
  -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
target_link_libraries(sanitize_address INTERFACE sanitizer_runtime)

add_library(sanitize_thread INTERFACE)
target_compile_options(sanitize_thread INTERFACE -fsanitize=thread)
target_link_options(sanitize_thread INTERFACE -fsanitize=thread)

# Every library the fuzz targets link reports its coverage to libFuzzer; only
# the fuzz targets themselves link libFuzzer's main. The tests of the same
# build run over the same code, the coverage hooks idle.
add_library(fuzz_coverage INTERFACE)
target_compile_options(fuzz_coverage INTERFACE -fsanitize=fuzzer-no-link)

# What each target of the project links: the warnings, and the build's
# instrumentation.
add_library(project_options INTERFACE)
target_link_libraries(project_options INTERFACE project_warnings)
if(SANITIZER STREQUAL "address")
  target_link_libraries(project_options INTERFACE sanitize_address)
elseif(SANITIZER STREQUAL "thread")
  target_link_libraries(project_options INTERFACE sanitize_thread)
elseif(NOT SANITIZER STREQUAL "")
  message(FATAL_ERROR "SANITIZER is address, thread or empty, not ${SANITIZER}")
endif()
if(FUZZING)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT SANITIZER STREQUAL "address")
    message(FATAL_ERROR "FUZZING needs clang and SANITIZER=address")
  endif()
  target_link_libraries(project_options INTERFACE fuzz_coverage)
endif()

# A compiler cache, when the machine has one.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_OBJCXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# The tests' own code: the same warnings, built quickly. What the sanitizers
# are for is the project's code the tests call, instrumented in its own
# libraries; the tests link the sanitizer's runtime for it. Under
# ThreadSanitizer the tests' threads are instrumented too, or it would not
# see how they hand data to the project's code.
add_library(test_options INTERFACE)
target_link_libraries(test_options INTERFACE project_warnings)
target_compile_options(test_options INTERFACE -O0 $<IF:$<C_COMPILER_ID:Clang>,-gline-tables-only,-g1>)
if(SANITIZER STREQUAL "address")
  target_link_libraries(test_options INTERFACE sanitizer_runtime)
elseif(SANITIZER STREQUAL "thread")
  target_link_libraries(test_options INTERFACE sanitize_thread)
endif()

# Static libraries as thin archives, which name their object files instead
# of holding copies: the project's static libraries are linked only within
# the build folder, never installed. Apple's ar makes no thin archives.
if(NOT APPLE)
  foreach(language C CXX OBJCXX)
    set(CMAKE_${language}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${language}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
  endforeach()
endif()
