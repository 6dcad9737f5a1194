/*
 * Runs the bundle tool in the background for tests, and finds running programs by a folder named
 * in their command lines, read from Linux's /proc.
 */
#include "tool_start.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <system_error>

namespace e2e {

namespace fs = std::filesystem;

std::unique_ptr<test_support::Process> startTool(const std::vector<std::string>& arguments, const fs::path& log,
                                                 const std::map<std::string, std::optional<std::string>>& env) {
  test_support::RunOptions options;
  options.arguments = arguments;
  options.env = env;
  options.wholeEnvironment = true;
  return std::make_unique<test_support::Process>(MAKE_BUNDLE_BINARY, options, log);
}

std::map<pid_t, std::string> programsNaming(const fs::path& folder) {
  std::map<pid_t, std::string> programs;
  std::error_code error;
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    // Entries such as /proc/meminfo give 0 here, so the test for pid > 0 below skips them; the
    // folder 1234 gives 1234.
    const pid_t pid = std::atoi(process.path().filename().c_str());
    // Read by hand: a process that ends meanwhile fails the read, which a
    // stream would throw for.
    const int file = pid > 0 ? ::open((process.path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (file < 0) continue;
    std::string commandLine;
    std::array<char, 4096> buffer{};
    for (ssize_t count = 0; (count = ::read(file, buffer.data(), buffer.size())) > 0;) {
      commandLine.append(buffer.data(), static_cast<std::size_t>(count));
    }
    ::close(file);
    // In cmdline the arguments are separated by NUL bytes; spaces make them readable as one text.
    std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
    // This is a plain substring match: the folder /tmp/a is also found in a command line naming
    // /tmp/ab/run.
    if (commandLine.find(folder.string()) != std::string::npos) programs.emplace(pid, commandLine);
  }
  return programs;
}

}  // namespace e2e
