#include <copyfile.h>

#include <cerrno>

#include "files/file_copy.hpp"

namespace platform::detail {

// The data alone: the mode is the caller's choice, and no extended
// attribute or ACL of the source comes along.
int copyBytes(int in, int out) { return ::fcopyfile(in, out, nullptr, COPYFILE_DATA) == 0 ? 0 : errno; }

}  // namespace platform::detail
