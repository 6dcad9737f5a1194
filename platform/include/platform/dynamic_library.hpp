#pragma once

#include <optional>
#include <string>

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

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace platform
