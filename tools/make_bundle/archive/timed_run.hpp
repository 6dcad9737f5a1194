#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace make_bundle {

struct TimedRunSettings {
  std::map<std::string, std::optional<std::string>> environment;  // changes to ours; nullopt removes
  std::chrono::seconds time{0};                                   // then SIGTERM, and SIGKILL a minute later
  std::filesystem::path output;                                   // takes standard output and error
  // Asked while the program runs, every few milliseconds, with its process
  // ID: true ends it as the end of its time would. None: it runs its time.
  std::function<bool(int)> done;
};

enum class RunEnd {
  exited,     // by itself
  done,       // ended once done said so
  outOfTime,  // ended when its time ran out
};

struct TimedRunResult {
  int status = 0;  // exit status, or 128 + signal
  RunEnd end = RunEnd::exited;
  std::chrono::steady_clock::duration ran{};  // until it exited or was told to end
};

// Runs a program (argument 0 is its path) with standard input from /dev/null
// and waits for it. Throws InputError when it cannot be started.
TimedRunResult runTimed(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        const TimedRunSettings& settings);

// The first line of a program's output that tells why a Java program failed:
// an uncaught exception, the launcher's or the runtime's "Error: …" or
// "Error occurred during …" (with the exception on the next line), an
// exception printed alone, or the runtime's crash with the report it wrote.
// Empty when there is none.
std::string causeLine(const std::filesystem::path& output);

// The last line of a program's output that does not start with white space:
// the message of a Java exception rather than its last frame. Empty when
// there is none.
std::string lastMessageLine(const std::filesystem::path& output);

}  // namespace make_bundle
