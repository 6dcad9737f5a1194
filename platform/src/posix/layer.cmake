# POSIX, the same on Linux and macOS. files/: a copy's mode and its opening,
# whose bytes the system moves (file_copy.hpp); files held open to be read or
# written, temporary files and folders, locks. processes/: the one process
# runner (child_start.cpp forks and execs, run_program.cpp waits; the watch on
# the child and the parent-death signal are the system's: child_watch.hpp,
# child_start.hpp), the search of PATH, the signals held back while work runs
# apart (whose wait is the system's: signal_wait.hpp), the real user. Here:
# the environment, dlopen and the loader path's filter.
target_sources(platform_java_release PRIVATE ${CMAKE_CURRENT_LIST_DIR}/environment_variable.cpp
                                             ${CMAKE_CURRENT_LIST_DIR}/files/small_file.cpp)
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dynamic_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/environment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/file_copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/file_fingerprint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/file_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/file_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/file_write.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/readable_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/temporary_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_path_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/processes/child_start.cpp
  ${CMAKE_CURRENT_LIST_DIR}/processes/deferred_signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/processes/privileges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/processes/process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/processes/program_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/processes/run_program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/processes/user_account.cpp
)
target_link_libraries(platform PRIVATE ${CMAKE_DL_LIBS})
# xxHash compiled in from its header: the launcher digests the start-up
# archive at every launch, and a shared library costs start-up time.
find_path(XXHASH_INCLUDE_DIR xxhash.h REQUIRED)
target_include_directories(platform SYSTEM PRIVATE ${XXHASH_INCLUDE_DIR})
