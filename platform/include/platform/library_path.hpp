#pragma once

namespace platform {

// Takes the folders that hold a libjvm.so out of LD_LIBRARY_PATH. The Java
// runtime re-executes the process with the launch vector as its arguments
// when it finds another runtime's VM there; the launch must run once, here.
void removeJavaVirtualMachinesFromLibraryPath();

}  // namespace platform
