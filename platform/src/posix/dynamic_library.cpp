#include "platform/dynamic_library.hpp"

#include <dlfcn.h>

#include "loadable_library.hpp"

namespace platform {

std::optional<DynamicLibrary> DynamicLibrary::open(const std::string& path, Binding binding) {
  // A bare name is the system's to find; a path names a file we can check.
  if (path.find('/') != std::string::npos && !detail::isLoadableLibrary(path)) return std::nullopt;
  const int mode = binding == Binding::lazy ? RTLD_LAZY : RTLD_NOW | RTLD_LOCAL;
  void* handle = ::dlopen(path.c_str(), mode);
  if (handle == nullptr) {
    // Clears the pending message so a later dlerror() does not report this failure.
    ::dlerror();
    return std::nullopt;
  }
  return DynamicLibrary(handle);
}

void* DynamicLibrary::symbol(const char* name) const { return ::dlsym(handle_, name); }

}  // namespace platform
