/*
 * Runs a child program under a time limit with its output going to a file, and afterwards picks
 * from such a file the line that explains a failure. runTimed starts the child through spawn, then
 * polls it until it exits, the caller's done says yes or the deadline passes; the last two lead to
 * SIGTERM and, if that does not end it, SIGKILL. causeLine and lastMessageLine share no state with
 * the run: they read the output by its path, so they belong after runTimed has returned.
 */
#include "timed_run.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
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

// A name in changes is left out of the inherited entries first, so a replaced variable appears
// once and one mapped to nullopt not at all.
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

// The result points into texts, which must outlive it unchanged. The extra slot holds the null
// pointer that ends argv and envp.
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
  // After the open of standard output, as actions run in the order added: both streams then share
  // one file offset and do not overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const auto environment = childEnvironment(settings.environment);
  pid_t pid = 0;
  const int error =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, pointers(argv).data(), pointers(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number rather than setting errno.
  if (error != 0) throw InputError("cannot run " + program.string() + ": " + std::strerror(error));
  return pid;
}

// A child killed by SIGKILL (9) gives 128 + 9 = 137.
int statusOf(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : kSignalStatusBase + WTERMSIG(waitStatus);
}

}  // namespace

TimedRunResult runTimed(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        const TimedRunSettings& settings) {
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = spawn(program, arguments, settings);
  TimedRunResult result;
  auto deadline = started + settings.time;
  // One round per signal: the first waits out the run's time, the second the grace after SIGTERM.
  // Each round polls before it looks at the clock, so an exit found at the deadline still counts
  // as one.
  for (int signal : {SIGTERM, SIGKILL}) {
    for (;;) {
      int waitStatus = 0;
      const pid_t ended = waitpid(pid, &waitStatus, WNOHANG);
      if (ended == pid) {
        result.status = statusOf(waitStatus);
        // Past SIGTERM, ran already holds the time until that signal; the time spent exiting is
        // not added.
        if (result.end == RunEnd::exited) result.ran = std::chrono::steady_clock::now() - started;
        return result;
      }
      if (ended < 0 && errno != EINTR) throw InputError(program.string() + " was lost: " + std::strerror(errno));
      if (std::chrono::steady_clock::now() >= deadline) break;
      // Not asked again during the grace, when the child has already been told to end.
      if (signal == SIGTERM && settings.done && settings.done(pid)) {
        result.end = RunEnd::done;
        break;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
    // The child has not been reaped yet, so pid still belongs to it even if it has just exited.
    kill(pid, signal);
    if (signal == SIGTERM) {
      if (result.end == RunEnd::exited) result.end = RunEnd::outOfTime;
      result.ran = std::chrono::steady_clock::now() - started;
    }
    // Counted from the signal: a run that is done after 5 seconds still gets the full grace.
    deadline = std::chrono::steady_clock::now() + kExitGrace;
  }
  // SIGKILL cannot be caught, so this wait may block; it also reaps the child.
  int waitStatus = 0;
  while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  result.status = statusOf(waitStatus);
  return result;
}

namespace {

// "java.lang.IllegalStateException: …", "java.lang.module.FindException: …",
// "Caused by: java.lang.ClassNotFoundException: …": a throwable's name,
// with its package, leads the line.
bool isThrowableLine(std::string_view line) {
  if (line.starts_with("Caused by: ")) line.remove_prefix(11);
  // Without ": " the whole line is the name, as for an exception with no message.
  const std::string_view name = line.substr(0, line.find(": "));
  const bool nameChars = std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '.' || c == '_' || c == '$';
  });
  // The dot keeps out the launcher's "Error: …", whose name part is just "Error".
  return nameChars && name.find('.') != std::string_view::npos &&
         (name.ends_with("Exception") || name.ends_with("Error"));
}

}  // namespace

std::string causeLine(const std::filesystem::path& output) {
  std::ifstream in(output, std::ios::binary);
  std::string cause;
  bool crashed = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (crashed) {
      // The crash report's path follows on the line after its heading.
      if (line.find("hs_err") != std::string::npos) {
        // "#  /tmp/hs_err_pid42.log" loses its leading "#" and spaces.
        return cause + ", its report: " + line.substr(line.find_first_not_of("# "));
      }
      continue;
    }
    // Reached on the line right after an "Error…" line, which is joined if it names a throwable
    // and otherwise dropped.
    if (!cause.empty()) return isThrowableLine(line) ? cause + ": " + line : cause;
    if (line.find("A fatal error has been detected") != std::string::npos) {
      cause = "the runtime crashed";
      crashed = true;
    } else if (line.find("Exception in thread \"") != std::string::npos || isThrowableLine(line)) {
      return line;
    } else if (line.starts_with("Error: ") || line.starts_with("Error occurred during")) {
      // The exception, when there is one, is on the next line.
      cause = line;
    }
  }
  // Also the result when the output ends right after the "Error…" line, or after a crash heading
  // with no report path.
  return cause;
}

std::string lastMessageLine(const std::filesystem::path& output) {
  std::ifstream in(output, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  // Of 100000 bytes, reading starts at 34464, possibly in the middle of a line.
  in.seekg(size > kTailBytes ? size - kTailBytes : 0);
  std::stringstream tail;
  tail << in.rdbuf();
  std::string found;
  for (std::string line; std::getline(tail, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Stack frames are indented but "Caused by: " is not, so of a chain of exceptions the last
    // cause wins.
    if (!line.empty() && line.front() != ' ' && line.front() != '\t') found = line;
  }
  return found;
}

}  // namespace make_bundle
