#pragma once

#include <string>
#include <vector>

namespace platform {

unsigned realUserId();
// The whole argument vector, the system's privilege helper first, that asks
// the user for an administrator's approval and then starts the executable as
// administrator in the background, with this process's standard streams and
// display variables.
// Each argument reaches the executable as one argument, whatever it holds.
std::vector<std::string> administratorLaunchCommand(const std::string& executablePath,
                                                    const std::vector<std::string>& arguments);
// The words as one shell command line, each quoted so that the shell takes
// it literally.
std::string shellCommandLine(const std::vector<std::string>& words);
// Runs the command, its program found on PATH, and waits for it. True when
// it reports success.
bool runAdministratorCommand(const std::vector<std::string>& command);

}  // namespace platform
