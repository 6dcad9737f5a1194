# Every function a flavour's layers define beyond shared/, each answering
# that the service is unsupported: the release-file reader's (which java_home
# links alone), then all the rest, the bridge library's pieces too.
target_sources(platform_java_release PRIVATE ${CMAKE_CURRENT_LIST_DIR}/unsupported_files.cpp)
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/unsupported.cpp)
target_include_directories(platform_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_include_directories(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/include)
