#include "platform/privileges.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "spawn.hpp"

namespace platform {
namespace {

// pkexec starts its program with a cleared environment; these are what a
// relaunched GUI application needs to reach the user's display.
constexpr std::array<const char*, 4> displayVariables{"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"};

std::vector<std::string> pkexecArguments(const std::string& script) {
  std::vector<std::string> arguments{"pkexec", "/usr/bin/env"};
  for (const char* name : displayVariables) {
    if (const char* value = std::getenv(name); value != nullptr) {
      arguments.push_back(std::string(name) + "=" + value);
    }
  }
  arguments.insert(arguments.end(), {"/bin/sh", "-c", script});
  return arguments;
}

bool exitedWithSuccess(pid_t pid) {
  int status = 0;
  return detail::waitForChild(pid, status) == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

unsigned realUserId() { return ::getuid(); }

std::string backgroundLaunchScript(const std::string& executablePath) {
  // Inside single quotes the shell interprets nothing; a quote of the path
  // itself closes the quoting, adds an escaped quote and reopens it.
  std::string quoted = "'";
  for (const char c : executablePath) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += "'";
  return quoted + " >/dev/null 2>&1 &";
}

bool runScriptAsAdministrator(const std::string& script) {
  pid_t pid = 0;
  if (detail::spawnProgram(pid, "pkexec", detail::ProgramLookup::search, pkexecArguments(script)) != 0) {
    return false;
  }
  return exitedWithSuccess(pid);
}

}  // namespace platform
