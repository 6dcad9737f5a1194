/*
 * Checks that an image has an AppRun that can be started, and later runs it from a folder on disk.
 * The check reads only the image, so it can fail before a folder exists. A PrivateFolder ties the
 * folder on disk to a scope: runAppRun borrows it, tells its janitor which process to watch, and
 * returns the application's status before the destructor removes the folder.
 */
#include "app_run.hpp"

#include <sys/stat.h>

#include <cstdio>

#include "runtime_error.hpp"
#include "system.hpp"

namespace appimage {

void checkAppRun(SquashfsImage& image) {
  if (!image.find({"AppRun"})) throw RuntimeError("the image holds no AppRun");
  const auto resolved = image.resolve({}, "AppRun");
  if (!resolved) throw RuntimeError("the image's AppRun is a link that leads out of the image");
  // resolve also returns a path that the image lacks, as for a dangling link, so its result is
  // looked up again.
  const auto entry = image.find(*resolved);
  if (!entry)
    throw RuntimeError("the image's AppRun is a link to " + displayed(*resolved) + ", which it does not hold");
  if (!S_ISREG(entry->type())) throw RuntimeError("the image's AppRun is not a file");
}

int runAppRun(const PrivateFolder& folder, const Launch& launch) {
  const std::string& appDir = folder.path();
  const std::string program = appDir + "/AppRun";
  std::vector<std::string> arguments{program};
  arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
  const auto environment = system::environmentWith({{"APPIMAGE", launch.appImage},
                                                    {"APPDIR", appDir},
                                                    {"ARGV0", launch.argv0},
                                                    {"OWD", system::currentDirectory()}});
  const pid_t application = system::startProgram(program, arguments, environment);
  folder.janitor().watch(application);
  return system::waitForwardingSignals(application);
}

PrivateFolder::PrivateFolder(const std::string& prefix, system::FolderKind kind)
    : path_(system::makePrivateFolder(system::privateFolderParent(), prefix)), kind_(kind) {
  // The destructor does not run when the constructor throws, so the folder, still empty, has to go
  // here.
  try {
    janitor_.emplace(path_, kind);
  } catch (const RuntimeError&) {
    system::removeEmptyFolder(path_);
    throw;
  }
}

PrivateFolder::~PrivateFolder() {
  // An exception that left the destructor would end the process, so a failure is only printed.
  try {
    if (kind_ == system::FolderKind::extraction) {
      system::removeTree(path_);
    } else {
      system::removeEmptyFolder(path_);
    }
  } catch (const RuntimeError& error) {
    std::fprintf(stderr, "could not remove %s: %s\n", path_.c_str(), error.what());
  }
}

}  // namespace appimage
