#pragma once

#include <optional>
#include <string>
#include <type_traits>

namespace platform {

// A library loaded into the process for the rest of its life: a runtime that
// has started threads cannot be unloaded safely, so it never is.
class DynamicLibrary {
 public:
  // When the library's own references to other libraries are bound: at
  // first use, or all while it loads.
  enum class Binding { lazy, immediate };
  // Nothing when the loader refuses the library, or, for a path, when the
  // file is not a whole shared object of the running program's architecture.
  static std::optional<DynamicLibrary> open(const std::string& path, Binding binding);
  [[nodiscard]] void* symbol(const char* name) const;
  // The named function, typed as the caller declares it (the library's C
  // ABI); null when the library has no such symbol.
  template <typename F>
  requires std::is_function_v<F>
  [[nodiscard]] F* function(const char* name) const { return reinterpret_cast<F*>(symbol(name)); }

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

// The file name under which a Java runtime ships its launcher library, the
// one that holds JLI_Launch.
const char* runtimeLibraryName();

// The home of the runtime that the system's Java browser plug-in installs, in
// the one place it always has; nothing on a system that has no such plug-in.
std::optional<std::string> browserPluginRuntimeHome();

}  // namespace platform
