#pragma once

#include <optional>
#include <string>

// What the placeholders of the configuration stand for: "$APP_ROOT" for the
// bundle path, "$USER_HOME" for the user's home folder, "$JVM_RUNTIME" for the
// chosen runtime's folder.
struct PlaceholderValues {
  std::string appRoot{};
  // Where it is not given, "$USER_HOME" stays as it is.
  std::optional<std::string> userHome{};
  // Only the JVM options name the runtime; elsewhere "$JVM_RUNTIME" stays.
  std::optional<std::string> jvmRuntime{};
};

// Replaces every "$USER_HOME" when a home is given, then every "$APP_ROOT",
// then, when a runtime is given, every "$JVM_RUNTIME" of the result. Plain,
// case-sensitive text replacement. The home goes first so that a bundle
// kept in a folder named "$USER_HOME" is not taken for one.
std::string expandPlaceholders(const std::string& text, const PlaceholderValues& values);
