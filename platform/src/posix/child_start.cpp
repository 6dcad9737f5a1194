#include "child_start.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "child_watch.hpp"
#include "file_descriptor.hpp"

extern char** environ;

namespace platform::detail {

namespace {

constexpr int kExecFailed = 127;

std::vector<char*> pointers(const std::vector<std::string>& texts) {
  // execve takes the vectors as non-const only for C's sake.
  std::vector<char*> result;
  result.reserve(texts.size() + 1);
  for (const std::string& text : texts) result.push_back(const_cast<char*>(text.c_str()));
  result.push_back(nullptr);
  return result;
}

// In the child: only calls that are safe after fork. Tells the parent the
// error number through report, whose end closes on exec.
[[noreturn]] void failInChild(int report) {
  const int error = errno;
  static_cast<void>(::write(report, &error, sizeof error));
  ::_exit(kExecFailed);
}

[[noreturn]] void becomeProgram(const char* program, char* const* argv, char* const* envp, const ChildSetup& setup,
                                pid_t parent, int report) {
  if (setup.ownProcessGroup) ::setpgid(0, 0);
  if (setup.endsWithParent) endWithParent(SIGTERM, parent);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::signal(SIGPIPE, SIG_DFL);
  // The streams given lie above 2, so no dup2 overwrites a later one.
  const std::array<int, 3> streams{setup.input, setup.output, setup.error};
  for (int target = 0; target < 3; ++target) {
    if (streams[target] >= 0 && ::dup2(streams[target], target) < 0) failInChild(report);
  }
  ::execve(program, argv, envp);
  failInChild(report);
}

}  // namespace

int startChild(pid_t& pid, const std::string& program, const std::vector<std::string>& arguments,
               const ChildSetup& setup) {
  const auto argv = pointers(arguments);
  const auto envp = setup.environment != nullptr ? pointers(*setup.environment) : std::vector<char*>{};
  std::array<int, 2> ends{};
  if (const int error = openPipe(ends); error != 0) return error;
  const FileDescriptor reportRead(ends[0]);
  FileDescriptor reportWrite(ends[1]);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) return errno;
  if (child == 0) {
    becomeProgram(program.c_str(), argv.data(), setup.environment != nullptr ? envp.data() : environ, setup, parent,
                  reportWrite.get());
  }
  // Set here too: a signal to the group must not miss a child that has not
  // yet run.
  if (setup.ownProcessGroup) ::setpgid(child, child);
  reportWrite.reset();
  int error = 0;
  ssize_t count = 0;
  while ((count = ::read(reportRead.get(), &error, sizeof error)) < 0 && errno == EINTR) {
  }
  if (count == static_cast<ssize_t>(sizeof error)) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return error;
  }
  pid = child;
  return 0;
}

}  // namespace platform::detail
