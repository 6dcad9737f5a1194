/*
 * Starts a program with this process's environment and waits for a child, passing the system's
 * error numbers back.
 */
#include "spawn.hpp"

#include <sys/wait.h>

#include <cerrno>

// POSIX has the program declare this itself.
extern char** environ;

namespace platform::detail {

int spawnProgram(pid_t& pid, const std::string& program, ProgramLookup lookup,
                 const std::vector<std::string>& arguments, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes) {
  // posix_spawn takes the vector as non-const only for C's sake; it never
  // writes to it.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // These point into arguments, which must stay unchanged until the spawn call returns.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // The null marks the vector's end for the system.
  argv.push_back(nullptr);
  return lookup == ProgramLookup::search
             ? ::posix_spawnp(&pid, program.c_str(), actions, attributes, argv.data(), environ)
             : ::posix_spawn(&pid, program.c_str(), actions, attributes, argv.data(), environ);
}

int waitForChild(pid_t pid, int& status) {
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace platform::detail
