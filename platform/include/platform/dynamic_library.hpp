#pragma once

#include <optional>
#include <string>

namespace platform {

// A library loaded into the process for the rest of its life: a runtime that
// has started threads cannot be unloaded safely, so it never is.
class DynamicLibrary {
 public:
  static std::optional<DynamicLibrary> open(const std::string& path, int mode);
  [[nodiscard]] void* symbol(const char* name) const;

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace platform
