#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The name of the exception the runners throw when a resource of ours runs
// out (file descriptors, memory, processes) or a system call of ours fails:
// the program's own answer was never heard.
inline constexpr const char* kProcessSystemFailure = "NSInternalInconsistencyException";
// The name of the exception runProgram and startProgram throw when the
// program cannot be started, its reason saying why.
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

// Runs a program (no PATH search) as runProgram does, its output read into
// memory: for a short answer. Throws platform::Exception, naming the cause,
// when the program cannot be started, writes more than a stream may hold or
// outlasts the total time; it is killed then.
ProcessOutput runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessLimits& limits = {}, OutputDecoding decoding = OutputDecoding::strict);

// What a program's standard streams are.
enum class Streams {
  file,      // input reads RunSettings::input, output and error both go to RunSettings::output
  captured,  // input reads RunSettings::input, output and error come back in the result, apart
  ours,      // this process's own three
};

// The account a program runs as instead of ours, without our supplementary
// groups. Only a caller running as root can give one.
struct Account {
  unsigned user = 0;
  unsigned group = 0;
};

// What a program may use, as its soft and hard limit alike; none: what we
// may.
struct ResourceLimits {
  std::optional<std::uint64_t> addressSpace{};  // bytes
  std::optional<std::uint64_t> openFiles{};     // one more than the highest descriptor
};

// How startProgram starts a program and runProgram runs one, its output
// kept in a file or in memory, and when runProgram ends it.
struct RunSettings {
  // Changes to our environment: a value sets the variable, nullopt removes it.
  std::map<std::string, std::optional<std::string>> environment{};
  Streams streams = Streams::file;
  // Standard input reads it; empty: /dev/null.
  std::string input{};
  // Takes standard output and error, created or emptied, readable by its
  // owner alone.
  std::string output{};
  // Of 0, 1 and 2: closed as the program starts, as a caller that had closed
  // them would leave them.
  std::vector<int> closedStreams{};
  // Descriptors of ours the program keeps, by the same numbers; it gets none
  // of the others that close on exec.
  std::vector<int> keptDescriptors{};
  // The folder it starts in, entered before it takes account; empty: ours.
  std::string workingFolder{};
  std::optional<Account> account{};
  ResourceLimits limits{};
  // The signals it starts with blocked; no other is.
  std::vector<int> blockedSignals{};
  // The signals it starts with ignored, every other one at its default;
  // none: those we ignore, but SIGPIPE, stay ignored, as under nohup.
  std::optional<std::vector<int>> ignoredSignals{};
  // The program leads a process group of its own, and the signals that end
  // it go to the whole group: what it started ends with it.
  bool ownProcessGroup = false;
  // The program gets SIGTERM when the thread that started it ends first. Not
  // on macOS, which has no such signal.
  bool endsWithCaller = false;
  // Told the program's process ID once it runs.
  std::function<void(int)> started{};

  // The rest is runProgram's. Once the time has passed the program gets
  // SIGTERM, and SIGKILL once grace has passed too; none: it runs until it
  // exits.
  std::optional<std::chrono::milliseconds> time{};
  std::chrono::milliseconds grace{60'000};
  // Captured streams are read until every process that holds them has
  // closed them, at most for this long once the program has exited; none:
  // until the time has passed.
  std::optional<std::chrono::milliseconds> afterExit{};
  // A captured stream that grows beyond it ends the program as the end of
  // its time would, and is read no more.
  std::size_t capturedBytes = std::size_t{1} << 20U;
  // Asked every few milliseconds with the program's process ID while it
  // runs: true ends it as the end of its time would.
  std::function<bool(int)> done{};
};

enum class RunEnd {
  exited,         // by itself
  done,           // ended once done said so
  outOfTime,      // ended when its time ran out
  tooMuchOutput,  // ended, or its streams no longer read, once it wrote more than could be captured
};

struct RunResult {
  int exitStatus = 0;  // 128 + signal when killed
  RunEnd end = RunEnd::exited;
  std::chrono::steady_clock::duration ran{};  // until it exited or was told to end
  std::string standardOutput{};               // captured streams, as they came
  std::string standardError{};
};

// Runs a program (no PATH search) and waits for it. Throws
// platform::Exception named kProcessStartFailure when the program cannot be
// started, kProcessSystemFailure when a resource or a system call of ours
// fails, and the program is lost.
RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const RunSettings& settings);

// A program started and not yet seen to end, so that its process ID is
// still its own. Going, it kills the program, with its group when it leads
// one, and waits for it.
class StartedProgram {
 public:
  StartedProgram(StartedProgram&& other) noexcept;
  StartedProgram& operator=(StartedProgram&& other) noexcept;
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  ~StartedProgram();

  [[nodiscard]] int id() const;
  // Sends the signal to the program alone, unless it has ended.
  void signal(int signal) const;
  // Its exit status (128 + signal when killed) once it has ended, waiting at
  // most limit for that; none while it runs.
  std::optional<int> wait(std::chrono::milliseconds limit);

  struct State;

 private:
  explicit StartedProgram(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;

  friend StartedProgram startProgram(const std::string& program, const std::vector<std::string>& arguments,
                                     const RunSettings& settings);
};

// Starts a program (no PATH search) as runProgram would, for a caller that
// waits for it itself. Its streams cannot be captured, as nothing would read
// them. Throws as runProgram does.
StartedProgram startProgram(const std::string& program, const std::vector<std::string>& arguments,
                            const RunSettings& settings);

// The program of that name as a search of PATH finds it: an executable file
// in one of its absolute folders (a relative one would depend on where we
// run). None when no folder has one, or the name holds a slash.
std::optional<std::string> programOnPath(const std::string& name);

}  // namespace platform
