/*
 * Expands a text in up to three passes, each searching the previous pass's result, so placeholders
 * inside an inserted value can still be replaced by later passes.
 */
#include "placeholders.hpp"

#include "platform/paths.hpp"

std::string expandPlaceholders(const std::string& text, const PlaceholderValues& values) {
  std::string expanded = values.userHome ? platform::replaceAll(text, "$USER_HOME", *values.userHome) : text;
  expanded = platform::replaceAll(std::move(expanded), "$APP_ROOT", values.appRoot);
  if (values.jvmRuntime) expanded = platform::replaceAll(std::move(expanded), "$JVM_RUNTIME", *values.jvmRuntime);
  return expanded;
}
