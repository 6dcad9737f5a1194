/*
 * Opens GTK into a function-local static, so that a failed load is remembered too and not tried
 * again.
 */
#include "gtk_library.hpp"

#include <optional>

namespace platform::detail {

const DynamicLibrary* gtkLibrary() {
  static const std::optional<DynamicLibrary> library =
      DynamicLibrary::open(kGtkLibraryName, DynamicLibrary::Binding::immediate);
  return library ? &*library : nullptr;
}

}  // namespace platform::detail
