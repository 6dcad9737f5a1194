// On Linux the loader's search path is LD_LIBRARY_PATH, and a runtime's VM
// is a libjvm.so.

#include "platform/library_path.hpp"

#include "library_path_filter.hpp"

namespace platform {

void removeJavaVirtualMachinesFromLibraryPath() { detail::removeFoldersHoldingLibrary("LD_LIBRARY_PATH", "libjvm.so"); }

}  // namespace platform
