#pragma once

namespace platform::detail {

// Takes the folders that hold library out of the search path in the
// environment variable, keeping the others in their order; unsets the
// variable when no folder is left.
void removeFoldersHoldingLibrary(const char* variable, const char* library);

}  // namespace platform::detail
