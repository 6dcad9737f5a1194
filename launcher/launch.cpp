#include "launch.hpp"

#include <string>
#include <vector>

#include "class_path.hpp"
#include "environment_rewrite.hpp"
#include "heap_size.hpp"
#include "launch_state.hpp"
#include "launch_vector.hpp"
#include "log.hpp"
#include "options.hpp"
#include "placeholders.hpp"
#include "platform/bundle.hpp"
#include "platform/paths.hpp"
#include "platform/privileges.hpp"
#include "program_arguments.hpp"
#include "runtime.hpp"
#include "startup_archive_check.hpp"
#include "system_properties.hpp"

namespace {

void scanForVerbose(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--verbose") isVerbose = true;
  }
}

void enterWorkingDirectory(const BundleConfiguration& bundle, const std::string& userHome) {
  const auto configured = bundle.workingDirectory();
  const std::string directory =
      configured ? expandPlaceholders(*configured, {.appRoot = bundle.path(), .userHome = userHome}) : userHome;
  Log("Working Directory: '%@'", convertRelativeFilePath(directory));
  // A folder that cannot be entered leaves the launch where it was.
  platform::changeDirectory(directory);
}

// True when a privileged instance has taken over the launch. It gets the
// arguments as they came, so that a file the user opened reaches it too.
bool relaunchedWithPrivileges(const BundleConfiguration& bundle, int argc, char** argv) {
  if (!bundle.runsPrivileged() || platform::realUserId() == 0) return false;
  // The running executable itself: argument 0 may be relative to a
  // directory the launch has just left.
  std::vector<std::string> arguments;
  if (argv != nullptr && argc > 0) arguments.assign(argv, argv + argc);
  const auto command = platform::administratorLaunchCommand(platform::executablePath(), arguments);
  Log("script: %@", platform::shellCommandLine(command));
  // A refusal leaves the launch to this unprivileged process.
  return platform::runAdministratorCommand(command);
}

}  // namespace

int launch(const char* executablePath, int argc, char** argv) {
  scanForVerbose(argc, argv);
  LaunchState state{.bundle = platform::Bundle::main(), .userHome = platform::homeDirectory()};
  Log("Loading Application '%@'", state.bundle.name());
  enterWorkingDirectory(state.bundle, *state.userHome);
  if (relaunchedWithPrivileges(state.bundle, argc, argv)) return 0;
  loadRuntime(state);
  startSystemArguments(state);
  chooseLaunchMode(state, readOptionSources(state.bundle));
  addSystemProperties(state);
  prepareProgramArguments(state, argc, argv);
  rewriteEnvironment(state.bundle.path());
  resolveHeapPercentages(state.jvmOptions);
  checkStartupArchive(state);
  return enterRuntime(state, executablePath);
}
