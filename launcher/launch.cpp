#include "launch.hpp"

#include <string>

#include "class_path.hpp"
#include "launch_state.hpp"
#include "launch_vector.hpp"
#include "log.hpp"
#include "options.hpp"
#include "platform/bundle.hpp"
#include "platform/paths.hpp"
#include "platform/privileges.hpp"
#include "properties.hpp"
#include "runtime.hpp"

int launchCount = 0;
int progargc = 0;
char** progargv = nullptr;

namespace {

void scanForVerbose(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--verbose") isVerbose = true;
  }
}

void enterWorkingDirectory(const platform::Bundle& bundle) {
  const auto configured = bundle.infoDictionary().string("WorkingDirectory");
  const std::string directory =
      configured ? platform::replaceAll(*configured, "$APP_ROOT", bundle.path()) : platform::homeDirectory();
  Log("Working Directory: '%@'", convertRelativeFilePath(directory));
  // A folder that cannot be entered leaves the launch where it was.
  platform::changeDirectory(directory);
}

// True when a privileged instance has taken over the launch.
bool relaunchedWithPrivileges(const platform::Bundle& bundle) {
  if (!bundle.infoDictionary().contains("JVMRunPrivileged") || platform::realUserId() == 0) return false;
  // The running executable itself: argument 0 may be relative to a
  // directory the launch has just left.
  const std::string script = platform::backgroundLaunchScript(platform::executablePath());
  Log("script: %@", script);
  // A refusal leaves the launch to this unprivileged process.
  return platform::runScriptAsAdministrator(script);
}

}  // namespace

int launch(const char* executablePath, int argc, char** argv) {
  scanForVerbose(argc, argv);
  LaunchState state{.bundle = platform::Bundle::main()};
  Log("\n\n\n\nLoading Application '%@'", state.bundle.infoDictionary().string("CFBundleName"));
  enterWorkingDirectory(state.bundle);
  if (relaunchedWithPrivileges(state.bundle)) return 0;
  loadRuntime(state);
  startSystemArguments(state);
  readOptionSources(state);
  chooseLaunchMode(state);
  addSystemProperties(state);
  prepareProgramArguments(state, argc, argv);
  rewriteEnvironment(state.bundle.path());
  resolveHeapPercentages(state.jvmOptions);
  return enterRuntime(state, executablePath);
}
