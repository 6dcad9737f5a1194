#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace platform::detail {

// What a child is given before its program starts. Everything is made
// before the fork: the child only calls what is safe between fork and exec.
struct ChildSetup {
  // Become its standard input, output and error; -1 keeps ours. Each lies
  // above 2 and closes on exec.
  int input = -1;
  int output = -1;
  int error = -1;
  // Of 0, 1 and 2: closed once the others are in place.
  const std::vector<int>* closedStreams = nullptr;
  // Descriptors of ours it keeps, though they close on exec.
  const std::vector<int>* keptDescriptors = nullptr;
  // Its whole environment, "NAME=value" each; null: ours.
  const std::vector<std::string>* environment = nullptr;
  // The folder it starts in; null: ours.
  const char* workingFolder = nullptr;
  // Resources and their limits, soft and hard alike.
  const std::vector<std::pair<int, rlim_t>>* limits = nullptr;
  // The account it takes, supplementary groups dropped, after the folder
  // and the limits: a root caller may still enter and raise anything then.
  bool changesAccount = false;
  uid_t user = 0;
  gid_t group = 0;
  // The signals it starts with blocked.
  sigset_t blocked{};
  // Every signal at its default but these, which it ignores; null: those we
  // ignore but SIGPIPE stay ignored, as exec leaves them.
  const sigset_t* ignored = nullptr;
  // It leads a process group of its own, so that what it starts can be
  // signalled with it.
  bool ownProcessGroup = false;
  // It gets SIGTERM when this process dies first.
  bool endsWithParent = false;
};

// Which part of a child's start failed: pipe and fork are ours, the rest
// the child's.
enum class ChildStep : int { pipe, fork, streams, workingFolder, limits, account, program };

struct ChildFailure {
  ChildStep step = ChildStep::program;
  int error = 0;  // 0: the program runs
};

// Starts program (a path, not searched for on PATH); arguments are the
// child's whole argument vector, its own name first. Without ignored, the
// child starts with SIGPIPE at its default: a Java runtime ignores SIGPIPE,
// and a pipeline in the child would see EPIPE instead of ending. Gives the
// child's id in pid once its program runs, or what failed, opening the
// program included.
ChildFailure startChild(pid_t& pid, const std::string& program, const std::vector<std::string>& arguments,
                        const ChildSetup& setup);

// Waits for the child to end, through interruptions by signals. Returns 0
// with its wait status in status, or the error number the system gives.
int waitForChild(pid_t pid, int& status);

// Asks the kernel to send signal to this process when its parent, which was
// parent, ends; ends the process at once when it already has. Only what is
// safe between fork and exec.
void endWithParent(int signal, pid_t parent);

}  // namespace platform::detail
