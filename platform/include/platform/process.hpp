#pragma once

#include <string>
#include <vector>

namespace platform {

struct ProcessOutput {
  std::string standardOutput;  // empty when not valid UTF-8
  std::string standardError;   // empty when not valid UTF-8
  int exitStatus = 0;          // 128 + signal when killed
};

// Runs a program (no PATH search) with a fresh pipe as standard input and
// waits for it, draining both output pipes together. Throws
// platform::Exception when the program cannot be started.
ProcessOutput runProcess(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace platform
