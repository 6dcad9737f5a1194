#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace make_bundle {

struct TimedRunSettings {
  std::map<std::string, std::optional<std::string>> environment;  // changes to ours; nullopt removes
  std::chrono::seconds time{0};                                   // then SIGTERM, and SIGKILL a minute later
  std::filesystem::path output;                                   // takes standard output and error
};

struct TimedRunResult {
  int status = 0;            // exit status, or 128 + signal
  bool endedByTime = false;  // it outlasted its time and was ended
};

// Runs a program (argument 0 is its path) with standard input from /dev/null
// and waits for it. Throws InputError when it cannot be started.
TimedRunResult runTimed(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        const TimedRunSettings& settings);

// The last line of a program's output that does not start with white space:
// the message of a Java exception rather than its last frame. Empty when
// there is none.
std::string lastMessageLine(const std::filesystem::path& output);

}  // namespace make_bundle
