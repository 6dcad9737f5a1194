#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// The name of the exception runProcess throws when a resource of ours runs
// out (file descriptors, memory, processes) or a system call of ours fails:
// the program's own answer was never heard.
inline constexpr const char* kProcessSystemFailure = "NSInternalInconsistencyException";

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

}  // namespace platform
