# What every flavour shares: plain C++, no call to the system; text/: the
# alerts' and localized strings' text, UTF-8 and UTF-16, formats.
target_sources(platform_java_release PRIVATE ${CMAKE_CURRENT_LIST_DIR}/java_release.cpp)
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/bundle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exception.cpp
  ${CMAKE_CURRENT_LIST_DIR}/injected_answers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/java_preferences_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_arithmetic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plist_guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text/alert_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text/format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text/localization_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text/shell_command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text/strings_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text/utf_conversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user_defaults_domains.cpp
)
target_sources(platform_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ui_task.cpp)
