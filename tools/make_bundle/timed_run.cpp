#include "timed_run.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/environment.hpp"
#include "tool_error.hpp"

namespace make_bundle {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
// How long a program ended with SIGTERM may take to exit: a JVM writes its
// archive on the way out.
constexpr auto kExitGrace = std::chrono::seconds(60);
constexpr int kSignalStatusBase = 128;
constexpr std::streamoff kTailBytes = 64 * 1024;

// Inherited variables that changes names are skipped first, so a changed one appears once, with
// its new value, and one set to nullopt not at all.
std::vector<std::string> childEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> entries;
  for (const auto& [name, value] : platform::environmentVariables()) {
    if (!changes.contains(name)) entries.push_back(name + "=" + value);
  }
  for (const auto& [name, value] : changes) {
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

// The result borrows the strings' buffers: texts must outlive it unchanged. The closing null marks
// the end of the array for posix_spawn.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> result;
  result.reserve(texts.size() + 1);
  // posix_spawn takes the vectors as non-const only for C's sake.
  for (const auto& text : texts) result.push_back(const_cast<char*>(text.c_str()));
  result.push_back(nullptr);
  return result;
}

pid_t spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const TimedRunSettings& settings) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, settings.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   S_IRUSR | S_IWUSR);
  // Must follow the opening of standard output: both streams then share one file offset, so
  // neither overwrites the other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const auto environment = childEnvironment(settings.environment);
  pid_t pid = 0;
  // The temporary pointer vectors live until the call returns, which is long enough. The error
  // comes back as the result, not in errno.
  const int error =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, pointers(argv).data(), pointers(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw InputError("cannot run " + program.string() + ": " + std::strerror(error));
  return pid;
}

// A program ended by SIGKILL (9) gives 128 + 9 = 137, one ended by SIGTERM (15) gives 143.
int statusOf(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : kSignalStatusBase + WTERMSIG(waitStatus);
}

}  // namespace

TimedRunResult runTimed(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        const TimedRunSettings& settings) {
  const pid_t pid = spawn(program, arguments, settings);
  TimedRunResult result;
  auto deadline = std::chrono::steady_clock::now() + settings.time;
  for (int signal : {SIGTERM, SIGKILL}) {
    for (;;) {
      int waitStatus = 0;
      const pid_t ended = waitpid(pid, &waitStatus, WNOHANG);
      if (ended == pid) {
        result.status = statusOf(waitStatus);
        return result;
      }
      if (ended < 0 && errno != EINTR) throw InputError(program.string() + " was lost: " + std::strerror(errno));
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(kPollInterval);
    }
    kill(pid, signal);
    result.endedByTime = true;
    deadline = std::chrono::steady_clock::now() + kExitGrace;
  }
  int waitStatus = 0;
  while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  result.status = statusOf(waitStatus);
  return result;
}

std::string lastMessageLine(const std::filesystem::path& output) {
  std::ifstream in(output, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  // Only the last 64 KiB are read, so the first line seen may be the end of a longer one; any
  // later match replaces it.
  in.seekg(size > kTailBytes ? size - kTailBytes : 0);
  std::stringstream tail;
  tail << in.rdbuf();
  std::string found;
  for (std::string line; std::getline(tail, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() != ' ' && line.front() != '\t') found = line;
  }
  return found;
}

}  // namespace make_bundle
