#pragma once

namespace platform {

// Takes the folders that hold another Java runtime's VM library out of the
// dynamic loader's search path variable. The Java runtime re-executes the
// process with the launch vector as its arguments when it finds another
// runtime's VM there; the launch must run once, here.
void removeJavaVirtualMachinesFromLibraryPath();

}  // namespace platform
