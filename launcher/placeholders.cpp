/*
 * Fills in configuration text by literal replacement in two passes, the second only when a runtime
 * is given.
 */
#include "placeholders.hpp"

#include "platform/paths.hpp"

std::string expandPlaceholders(const std::string& text, const PlaceholderValues& values) {
  std::string expanded = platform::replaceAll(text, "$APP_ROOT", values.appRoot);
  if (values.jvmRuntime) expanded = platform::replaceAll(std::move(expanded), "$JVM_RUNTIME", *values.jvmRuntime);
  return expanded;
}
