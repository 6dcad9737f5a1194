#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.hpp"

namespace test_support {

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal
};

struct RunOptions {
  std::vector<std::string> arguments;                     // after argument 0
  std::map<std::string, std::optional<std::string>> env;  // nullopt removes
  // The caller's whole environment, changed by env, in place of the small
  // one (PATH, HOME, TMPDIR and the sanitizers' settings, LANG=C.UTF-8).
  bool wholeEnvironment = false;
  std::filesystem::path workingDirectory;  // empty: unchanged
  int timeoutSeconds = 60;                 // run() only
  std::optional<unsigned> asUser;          // run as this user and the group of its number alone
  std::vector<int> blockedSignals;         // the program starts with these blocked
  std::vector<int> ignoredSignals;         // and these ignored, as under nohup
  std::vector<int> closedStreams;          // of 0, 1 and 2: closed before the program starts
  std::vector<int> passedDescriptors;      // the caller's descriptors the program keeps, by the same numbers
  platform::ResourceLimits limits;         // soft and hard alike
  bool ownProcessGroup = false;            // leads a process group, as a terminal's job does
  bool endsWithCaller = false;  // gets SIGTERM when the calling thread ends, killed by a test runner's limit or not
  // Called with the program's process ID once it has started.
  std::function<void(int)> started;
};

// Runs a program (an absolute path) until it ends, its output apart, read
// until whatever holds the streams has closed them; kills it after the
// timeout. Every signal has its default action and none is blocked, whatever
// the test runner had set, but for those options name. Standard input is
// /dev/null. A program that cannot start ends with status 127, the reason
// in err.
RunResult run(const std::filesystem::path& program, const RunOptions& options = {});

// A program started in the background, as run() starts it, with its
// standard output and error both in the file log. Killed when it goes; one
// that cannot start is a std::runtime_error.
class Process {
 public:
  Process(const std::filesystem::path& program, const RunOptions& options, const std::filesystem::path& log);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Not yet reaped, so the process ID is still the program's.
  void signal(int signal) const;

  // The exit status, or 128 + the signal that ended it; -1 when it did not
  // end within the limit.
  int wait(std::chrono::milliseconds limit = std::chrono::minutes(1));

  [[nodiscard]] std::string output() const;
  [[nodiscard]] pid_t id() const { return program_->id(); }

 private:
  std::filesystem::path log_;
  std::unique_ptr<platform::StartedProgram> program_;
};

// The program of that name in a folder of PATH.
std::optional<std::filesystem::path> findOnPath(const std::string& name);

}  // namespace test_support
