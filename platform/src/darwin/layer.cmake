# Apple's own system under the Cocoa layer: the frameworks, Mach-O and dyld,
# the user's language list, Java's preferences in a property list, child
# processes and deferred signals heard through a kqueue, and files copied by
# fcopyfile and moved by renamex_np.
target_compile_options(cocoa_foundation INTERFACE $<$<COMPILE_LANGUAGE:OBJCXX>:-fno-objc-arc>)
# AppKit is linked with Foundation: the window server is every session's,
# and loading AppKit later would save the launcher nothing.
target_link_libraries(cocoa_foundation INTERFACE "-framework Foundation" "-framework AppKit")
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/apple_system.mm
  ${CMAKE_CURRENT_LIST_DIR}/child_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/copy_bytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_moves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parent_death.cpp
  ${CMAKE_CURRENT_LIST_DIR}/signal_wait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_differences.mm
)
target_sources(platform_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/thread_end_pool.mm)
# macOS gives no window a class (the Dock groups windows by their process's
# bundle), and its window list's titles need the screen-recording permission.
target_sources(platform_windows PRIVATE ${CMAKE_CURRENT_LIST_DIR}/process_windows.mm)
