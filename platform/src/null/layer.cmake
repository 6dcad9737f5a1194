# Every function a flavour's layers define beyond shared/, each answering
# that the service is unsupported.
target_sources(platform_java_release PRIVATE ${CMAKE_CURRENT_LIST_DIR}/unsupported_files.cpp)
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/unsupported.cpp)
target_sources(platform_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/unsupported_ui.cpp)
target_sources(platform_desktop PRIVATE ${CMAKE_CURRENT_LIST_DIR}/unsupported_desktop.cpp)
target_include_directories(platform_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
