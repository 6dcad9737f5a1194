#include "support/process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "support/files.hpp"
#include "support/flavour.hpp"
#include "support/gnustep_home.hpp"

extern char** environ;

namespace test_support {

namespace fs = std::filesystem;

namespace {

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void closeRead() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void closeWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

std::vector<std::string> environmentFor(const RunOptions& options) {
  std::map<std::string, std::string> env;
  if (options.wholeEnvironment) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string variable = *entry;
      const auto equals = variable.find('=');
      env[variable.substr(0, equals)] = equals == std::string::npos ? "" : variable.substr(equals + 1);
    }
  } else {
    // The sanitizers' settings reach instrumented programs; GNUstep's
    // configuration and temporary folder (TEMP) the programs on it.
    for (const char* name :
         {"PATH", "HOME", "TMPDIR", "TEMP", "GNUSTEP_CONFIG_FILE", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name)) env[name] = value;
    }
    if (!env.contains("PATH")) env["PATH"] = "/usr/local/bin:/usr/bin:/bin";
    // The same locale whatever the caller's: a JVM decodes its arguments and
    // file names by it, and the launcher picks its texts by it.
    env["LANG"] = "C.UTF-8";
  }
  for (const auto& [name, value] : options.env) {
    if (value) {
      env[name] = *value;
    } else {
      env.erase(name);
    }
  }
  // GNUstep keeps the user's files below the password database's home folder,
  // whatever HOME says: a program given a home of its own keeps them there.
  const auto home = options.env.find("HOME");
  if (test_support::isFlavour("gnustep") && home != options.env.end() && home->second && !home->second->empty() &&
      !env.contains("GNUSTEP_CONFIG_FILE")) {
    env["GNUSTEP_CONFIG_FILE"] = writeGnustepConfiguration(*home->second).string();
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  return entries;
}

// Forks the program with input, output and error as its descriptors 0, 1
// and 2; the child only calls what is safe between fork and exec.
pid_t spawn(const fs::path& program, const RunOptions& options, int input, int output, int error) {
  std::vector<std::string> args{program.string()};
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  auto envEntries = environmentFor(options);
  std::vector<char*> envp;
  for (auto& entry : envEntries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid > 0) {
    if (options.ownProcessGroup) ::setpgid(pid, pid);
    if (options.started) options.started(pid);
    return pid;
  }
  ::dup2(input, 0);
  ::dup2(output, 1);
  ::dup2(error, 2);
  if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) ::_exit(126);
  if (options.asUser) {
    const gid_t gid = *options.asUser;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
        ::setresuid(*options.asUser, *options.asUser, *options.asUser) != 0) {
      ::_exit(125);
    }
  }
  // SIGUSR1 too: the bundle tool's assembly learns of the tool's end by it.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) ::signal(signal, SIG_DFL);
  sigset_t blocked;
  ::sigemptyset(&blocked);
  for (const int signal : options.blockedSignals) ::sigaddset(&blocked, signal);
  ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
  for (const int signal : options.ignoredSignals) ::signal(signal, SIG_IGN);
  if (options.ownProcessGroup) ::setpgid(0, 0);
  if (options.endsWithCaller) ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  for (const auto& [resource, value] : options.limits) {
    const rlimit limit{value, value};
    if (::setrlimit(static_cast<__rlimit_resource_t>(resource), &limit) != 0) ::_exit(124);
  }
  for (const int fd : options.passedDescriptors) ::fcntl(fd, F_SETFD, 0);
  for (const int fd : options.closedStreams) ::close(fd);
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

int statusOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus); }

}  // namespace

RunResult run(const fs::path& program, const RunOptions& options) {
  Pipe input;
  Pipe output;
  Pipe error;
  const pid_t pid = spawn(program, options, input.read, output.write, error.write);
  input.closeWrite();
  output.closeWrite();
  error.closeWrite();

  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  pollfd fds[2] = {{output.read, POLLIN, 0}, {error.read, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  bool timedOut = false;
  while (open > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = statusOf(status);
  if (timedOut) result.err += "\n[killed after timeout]";
  return result;
}

Process::Process(const fs::path& program, const RunOptions& options, const fs::path& log) : log_(log) {
  const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (input < 0 || output < 0) throw std::runtime_error("cannot open the log " + log.string());
  try {
    pid_ = spawn(program, options, input, output, output);
  } catch (...) {
    ::close(input);
    ::close(output);
    throw;
  }
  ::close(input);
  ::close(output);
}

Process::~Process() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void Process::signal(int signal) const { ::kill(pid_, signal); }

int Process::wait(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) != pid_) {
    if (std::chrono::steady_clock::now() > until) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  pid_ = -1;
  return statusOf(status);
}

std::string Process::output() const { return readFile(log_); }

std::optional<fs::path> findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const fs::path candidate = fs::path(rest.substr(0, colon)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  return std::nullopt;
}

}  // namespace test_support
