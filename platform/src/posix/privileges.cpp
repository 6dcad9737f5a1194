#include "platform/privileges.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include "spawn.hpp"

// What every back end's privileged relaunch shares: the real user, shell
// quoting, and running the administrator tool that the back end names.
namespace platform {
namespace {

bool exitedWithSuccess(pid_t pid) {
  int status = 0;
  return detail::waitForChild(pid, status) == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

unsigned realUserId() { return ::getuid(); }

std::string shellCommandLine(const std::vector<std::string>& words) {
  // Inside single quotes the shell interprets nothing; a quote of the word
  // itself closes the quoting, adds an escaped quote and reopens it.
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += '\'';
    for (const char c : word) {
      if (c == '\'') {
        line += "'\\''";
      } else {
        line += c;
      }
    }
    line += '\'';
  }
  return line;
}

bool runAdministratorCommand(const std::vector<std::string>& command) {
  pid_t pid = 0;
  if (command.empty() || detail::spawnProgram(pid, command.front(), detail::ProgramLookup::search, command) != 0) {
    return false;
  }
  return exitedWithSuccess(pid);
}

}  // namespace platform
