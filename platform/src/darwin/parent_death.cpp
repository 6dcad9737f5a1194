#include <unistd.h>

#include "processes/child_start.hpp"

namespace platform::detail {

// macOS has no parent-death signal: a child outlives a parent killed
// outright, and only one that finds its parent gone already ends.
void endWithParent(int /*signal*/, pid_t parent) {
  if (::getppid() != parent) ::_exit(1);
}

}  // namespace platform::detail
