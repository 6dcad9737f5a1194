#include "processes/child_start.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "file_descriptor.hpp"
#include "processes/child_watch.hpp"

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

// In the child: only calls that are safe after fork. Tells the parent what
// failed through report, whose end closes on exec.
[[noreturn]] void failInChild(int report, ChildStep step) {
  const ChildFailure failure{.step = step, .error = errno};
  static_cast<void>(::write(report, &failure, sizeof failure));
  ::_exit(kExecFailed);
}

void setSignals(const ChildSetup& setup) {
  if (setup.ignored != nullptr) {
    for (int signal = 1; signal < NSIG; ++signal) {
      struct sigaction action {};
      action.sa_handler = sigismember(setup.ignored, signal) == 1 ? SIG_IGN : SIG_DFL;
      // SIGKILL, SIGSTOP and the C library's own signals refuse; they keep
      // what they have.
      static_cast<void>(::sigaction(signal, &action, nullptr));
    }
  } else {
    ::signal(SIGPIPE, SIG_DFL);
  }
  ::sigprocmask(SIG_SETMASK, &setup.blocked, nullptr);
}

void setStreams(const ChildSetup& setup, int report) {
  // The streams given lie above 2, so no dup2 overwrites a later one.
  const std::array<int, 3> streams{setup.input, setup.output, setup.error};
  for (int target = 0; target < 3; ++target) {
    if (streams[target] >= 0 && ::dup2(streams[target], target) < 0) failInChild(report, ChildStep::streams);
  }
  if (setup.closedStreams != nullptr) {
    for (const int stream : *setup.closedStreams) ::close(stream);
  }
  if (setup.keptDescriptors != nullptr) {
    for (const int kept : *setup.keptDescriptors) {
      if (::fcntl(kept, F_SETFD, 0) != 0) failInChild(report, ChildStep::streams);
    }
  }
}

[[noreturn]] void becomeProgram(const char* program, char* const* argv, char* const* envp, const ChildSetup& setup,
                                pid_t parent, int report) {
  if (setup.ownProcessGroup) ::setpgid(0, 0);
  if (setup.endsWithParent) endWithParent(SIGTERM, parent);
  setSignals(setup);
  setStreams(setup, report);
  if (setup.workingFolder != nullptr && ::chdir(setup.workingFolder) != 0) {
    failInChild(report, ChildStep::workingFolder);
  }
  if (setup.limits != nullptr) {
    for (const auto& [resource, value] : *setup.limits) {
      const rlimit limit{value, value};
      if (::setrlimit(resource, &limit) != 0) failInChild(report, ChildStep::limits);
    }
  }
  if (setup.changesAccount &&
      (::setgroups(0, nullptr) != 0 || ::setgid(setup.group) != 0 || ::setuid(setup.user) != 0)) {
    failInChild(report, ChildStep::account);
  }
  ::execve(program, argv, envp);
  failInChild(report, ChildStep::program);
}

}  // namespace

ChildFailure startChild(pid_t& pid, const std::string& program, const std::vector<std::string>& arguments,
                        const ChildSetup& setup) {
  const auto argv = pointers(arguments);
  const auto envp = setup.environment != nullptr ? pointers(*setup.environment) : std::vector<char*>{};
  std::array<int, 2> ends{};
  if (const int error = openPipe(ends); error != 0) return {.step = ChildStep::pipe, .error = error};
  const FileDescriptor reportRead(ends[0]);
  FileDescriptor reportWrite(ends[1]);
  // Above 2 too: a caller without standard streams would otherwise see the
  // report's end replaced by one of them.
  if (reportWrite.get() <= STDERR_FILENO) {
    reportWrite = FileDescriptor(::fcntl(reportWrite.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    if (reportWrite.get() < 0) return {.step = ChildStep::pipe, .error = errno};
  }
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) return {.step = ChildStep::fork, .error = errno};
  if (child == 0) {
    becomeProgram(program.c_str(), argv.data(), setup.environment != nullptr ? envp.data() : environ, setup, parent,
                  reportWrite.get());
  }
  // Set here too: a signal to the group must not miss a child that has not
  // yet run.
  if (setup.ownProcessGroup) ::setpgid(child, child);
  reportWrite.reset();
  ChildFailure failure;
  ssize_t count = 0;
  while ((count = ::read(reportRead.get(), &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  if (count == static_cast<ssize_t>(sizeof failure)) {
    int status = 0;
    static_cast<void>(waitForChild(child, status));
    return failure;
  }
  pid = child;
  return {};
}

int waitForChild(pid_t pid, int& status) {
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace platform::detail
