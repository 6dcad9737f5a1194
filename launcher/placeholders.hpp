#pragma once

#include <optional>
#include <string>

// What the placeholders of the configuration stand for: "$APP_ROOT" for the
// bundle path, "$JVM_RUNTIME" for the chosen runtime's folder.
struct PlaceholderValues {
  std::string appRoot{};
  // Only the JVM options name the runtime; elsewhere "$JVM_RUNTIME" stays.
  std::optional<std::string> jvmRuntime{};
};

// Replaces every "$APP_ROOT", then, when a runtime is given, every
// "$JVM_RUNTIME" of the result. Plain, case-sensitive text replacement: what
// is put in is not scanned again.
std::string expandPlaceholders(const std::string& text, const PlaceholderValues& values);
