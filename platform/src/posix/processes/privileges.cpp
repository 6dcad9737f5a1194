#include "platform/privileges.hpp"

#include <unistd.h>

#include "platform/exception.hpp"
#include "platform/process.hpp"

// What the POSIX flavours' privileged relaunch shares: the real user and
// running the administrator tool that the flavour names.
namespace platform {

unsigned realUserId() { return ::getuid(); }

// The tool asks for approval on our terminal or display, and the relaunched
// program writes to our streams: the tool gets them all.
bool runAdministratorCommand(const std::vector<std::string>& command) {
  if (command.empty()) return false;
  const auto program = programOnPath(command.front());
  if (!program) return false;
  try {
    return runProgram(*program, {command.begin() + 1, command.end()}, {.streams = Streams::ours}).exitStatus == 0;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace platform
