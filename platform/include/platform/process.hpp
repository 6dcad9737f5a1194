#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The name of the exception runProcess throws when a resource of ours runs
// out (file descriptors, memory, processes) or a system call of ours fails:
// the program's own answer was never heard.
inline constexpr const char* kProcessSystemFailure = "NSInternalInconsistencyException";
// The name of the exception runProgram throws when the program cannot be
// started, its reason the system's.
inline constexpr const char* kProcessStartFailure = "NSInvalidArgumentException";

struct ProcessOutput {
  std::string standardOutput;  // UTF-8: see OutputDecoding
  std::string standardError;
  int exitStatus = 0;  // 128 + signal when killed
};

// What a child may cost us. The defaults sit far above what a real locator
// prints or takes, so that only a broken or hostile one meets them.
struct ProcessLimits {
  std::size_t streamBytes = std::size_t{1} << 20U;  // per output stream
  std::chrono::milliseconds total{30'000};
  // Once the program has exited, how long a process it left behind may keep
  // its output streams open before we stop listening.
  std::chrono::milliseconds afterExit{500};
};

// What becomes of an output stream that is not well-formed UTF-8.
enum class OutputDecoding {
  strict,  // it reads as empty
  lossy,   // each faulty byte reads as U+FFFD, the rest as it is
};

// Runs a program (no PATH search) with a fresh pipe as standard input and
// waits for it, draining both output pipes together. Throws
// platform::Exception, naming the cause, when the program cannot be started,
// writes more than a stream may hold or outlasts the total time; it is killed
// then.
ProcessOutput runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessLimits& limits = {}, OutputDecoding decoding = OutputDecoding::strict);

// How runProgram runs a program that works for a while, its output kept in
// a file, and when it ends it.
struct RunSettings {
  // Changes to our environment: a value sets the variable, nullopt removes it.
  std::map<std::string, std::optional<std::string>> environment{};
  // Takes standard output and error, created or emptied, readable by its
  // owner alone; standard input is /dev/null.
  std::filesystem::path output{};
  // Then the program gets SIGTERM, and SIGKILL once grace has passed too;
  // none: it runs until it exits.
  std::optional<std::chrono::milliseconds> time{};
  std::chrono::milliseconds grace{60'000};
  // The program leads a process group of its own, and the signals that end
  // it go to the whole group: what it started ends with it.
  bool ownProcessGroup = false;
  // The program gets SIGTERM when the thread that ran it ends first. Not on
  // macOS, which has no such signal.
  bool endsWithCaller = false;
  // Asked every few milliseconds with the program's process ID while it
  // runs: true ends it as the end of its time would.
  std::function<bool(int)> done{};
};

enum class RunEnd {
  exited,     // by itself
  done,       // ended once done said so
  outOfTime,  // ended when its time ran out
};

struct RunResult {
  int exitStatus = 0;  // 128 + signal when killed
  RunEnd end = RunEnd::exited;
  std::chrono::steady_clock::duration ran{};  // until it exited or was told to end
};

// Runs a program (no PATH search) and waits for it. Throws
// platform::Exception named kProcessStartFailure when the program cannot be
// started, kProcessSystemFailure when it is lost.
RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const RunSettings& settings);

}  // namespace platform
