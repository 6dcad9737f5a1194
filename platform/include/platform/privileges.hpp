#pragma once

#include <string>

namespace platform {

unsigned realUserId();
// The shell command that starts the executable in the background with its
// output discarded; the path is one literal shell word whatever it holds.
std::string backgroundLaunchScript(const std::string& executablePath);
// Runs the script as administrator through pkexec (found on PATH), passing
// the display variables on. True when pkexec reports success.
bool runScriptAsAdministrator(const std::string& script);

}  // namespace platform
