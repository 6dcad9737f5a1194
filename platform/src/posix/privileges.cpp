#include "platform/privileges.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include "spawn.hpp"

// What the POSIX flavours' privileged relaunch shares: the real user and
// running the administrator tool that the flavour names.
namespace platform {
namespace {

bool exitedWithSuccess(pid_t pid) {
  int status = 0;
  return detail::waitForChild(pid, status) == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

unsigned realUserId() { return ::getuid(); }

bool runAdministratorCommand(const std::vector<std::string>& command) {
  pid_t pid = 0;
  if (command.empty() || detail::spawnProgram(pid, command.front(), detail::ProgramLookup::search, command) != 0) {
    return false;
  }
  return exitedWithSuccess(pid);
}

}  // namespace platform
