// On Linux the privilege helper is pkexec, which runs /bin/sh to put the
// executable in the background.

#include "platform/privileges.hpp"

#include <array>
#include <cstdlib>

namespace platform {
namespace {

// pkexec starts its program with a cleared environment; these are what a
// relaunched GUI application needs to reach the user's display.
constexpr std::array<const char*, 4> displayVariables{"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"};

// The shell only puts the command in the background, so that pkexec returns
// once it has started; the executable and its arguments come as positional
// parameters, which the shell neither splits nor expands, and which are not
// bound by the size limit of a single argument as a script text would be.
// pkexec keeps standard input, output and error; a background command of a
// non-interactive shell reads /dev/null.
constexpr const char* backgroundScript = "\"$0\" \"$@\" &";

}  // namespace

std::vector<std::string> administratorLaunchCommand(const std::string& executablePath,
                                                    const std::vector<std::string>& arguments) {
  std::vector<std::string> command{"pkexec", "/usr/bin/env"};
  for (const char* name : displayVariables) {
    if (const char* value = std::getenv(name); value != nullptr) {
      command.push_back(std::string(name) + "=" + value);
    }
  }
  command.insert(command.end(), {"/bin/sh", "-c", backgroundScript, executablePath});
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace platform
