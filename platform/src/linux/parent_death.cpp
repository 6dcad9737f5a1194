#include <sys/prctl.h>
#include <unistd.h>

#include "processes/child_start.hpp"

namespace platform::detail {

// The kernel sends the signal when the thread that forked the child ends,
// the process killed outright or not.
void endWithParent(int signal, pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, signal);
  if (::getppid() != parent) ::_exit(1);
}

}  // namespace platform::detail
