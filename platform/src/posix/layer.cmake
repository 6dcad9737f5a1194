# POSIX, the same on Linux and macOS: the environment, files and folders (a
# copy's mode and its opening, whose bytes the system moves: file_copy.hpp;
# files held open to be read or written, temporary files and folders;
# locks), spawning and waiting, the process runners (whose watch on the child
# and parent-death signal are the system's: child_watch.hpp, child_start.hpp),
# the real user, dlopen and the loader path's filter.
target_sources(platform_java_release PRIVATE ${CMAKE_CURRENT_LIST_DIR}/environment_variable.cpp
                                             ${CMAKE_CURRENT_LIST_DIR}/small_file.cpp)
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/child_start.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dynamic_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/environment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_fingerprint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_write.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_path_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/privileges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/readable_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spawn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temporary_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user_account.cpp
)
target_link_libraries(platform PRIVATE ${CMAKE_DL_LIBS})
# xxHash compiled in from its header: the launcher digests the start-up
# archive at every launch, and a shared library costs start-up time.
find_path(XXHASH_INCLUDE_DIR xxhash.h REQUIRED)
target_include_directories(platform SYSTEM PRIVATE ${XXHASH_INCLUDE_DIR})
