#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform::detail {

// Whether the program is a path as given or a name looked up on PATH.
enum class ProgramLookup { path, search };

// Starts program in this process's environment; arguments are the child's
// whole argument vector, its own name first. Returns 0 with the child's id
// in pid, or the error number the system gives.
int spawnProgram(pid_t& pid, const std::string& program, ProgramLookup lookup,
                 const std::vector<std::string>& arguments, const posix_spawn_file_actions_t* actions = nullptr,
                 const posix_spawnattr_t* attributes = nullptr);

// Waits for the child to end, through interruptions by signals. Returns 0
// with its wait status in status, or the error number the system gives.
int waitForChild(pid_t pid, int& status);

}  // namespace platform::detail
