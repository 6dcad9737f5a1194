#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform::detail {

// What a child is given before its program starts.
struct ChildSetup {
  // Become its standard input, output and error; -1 keeps ours. Each lies
  // above 2 and closes on exec.
  int input = -1;
  int output = -1;
  int error = -1;
  // Its whole environment, "NAME=value" each; null: ours.
  const std::vector<std::string>* environment = nullptr;
  // It leads a process group of its own, so that what it starts can be
  // signalled with it.
  bool ownProcessGroup = false;
  // It gets SIGTERM when this process dies first.
  bool endsWithParent = false;
};

// Starts program (a path, not searched for on PATH); arguments are the
// child's whole argument vector, its own name first. The child starts with
// no signal blocked and SIGPIPE at its default: a Java runtime ignores
// SIGPIPE, and a pipeline in the child would see EPIPE instead of ending.
// Returns 0 with the child's id in pid, or the error number of what failed,
// opening the program included.
int startChild(pid_t& pid, const std::string& program, const std::vector<std::string>& arguments,
               const ChildSetup& setup);

// Asks the kernel to send signal to this process when its parent, which was
// parent, ends; ends the process at once when it already has. Only what is
// safe between fork and exec.
void endWithParent(int signal, pid_t parent);

}  // namespace platform::detail
