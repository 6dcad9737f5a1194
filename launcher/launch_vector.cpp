#include "launch_vector.hpp"

#include "launch_count.hpp"
#include "log.hpp"
#include "placeholders.hpp"
#include "platform/library_path.hpp"

LaunchVector buildLaunchVector(const LaunchState& state, std::string_view executablePath) {
  const PlaceholderValues bundleOnly{.appRoot = state.bundle.path(), .userHome = state.userHome};
  const PlaceholderValues withRuntime{
      .appRoot = state.bundle.path(), .userHome = state.userHome, .jvmRuntime = state.runtimePath.value_or("")};
  LaunchVector vector;
  std::vector<std::string>& entries = vector.entries;
  entries.emplace_back(executablePath);
  entries.insert(entries.end(), state.systemArguments.begin(), state.systemArguments.end());
  vector.firstOption = entries.size();
  for (const auto& option : state.jvmOptions) entries.push_back(expandPlaceholders(option, withRuntime));
  for (const auto& option : state.defaultOptions) entries.push_back(expandPlaceholders(option, bundleOnly));
  vector.optionCount = state.jvmOptions.size();
  vector.defaultOptionCount = state.defaultOptions.size();
  if (state.moduleMode) {
    entries.emplace_back("-m");
    entries.push_back(state.mainTarget.value_or(""));
  } else if (state.launcherJar) {
    entries.emplace_back("-jar");
    entries.push_back(*state.launcherJar);
  } else {
    entries.push_back(state.mainTarget.value_or(""));
  }
  for (const auto& argument : state.jvmArguments) entries.push_back(expandPlaceholders(argument, bundleOnly));
  entries.insert(entries.end(), state.programArguments.begin(), state.programArguments.end());
  vector.applicationClassPath = state.deployJarPath;
  return vector;
}

int enterRuntime(const LaunchState& state, const char* executablePath) {
  // Lives through the call: the runtime runs the whole application inside it.
  const LaunchVector vector = buildLaunchVector(state, executablePath);
  for (std::size_t i = 0; i < vector.optionCount; ++i) Log("Option: %@", vector.entries[vector.firstOption + i]);
  for (std::size_t i = 0; i < vector.defaultOptionCount; ++i) {
    Log("DefaultOption: %@", vector.entries[vector.firstOption + vector.optionCount + i]);
  }
  Log("Command line passed to application:");
  for (std::size_t i = 0; i < vector.entries.size(); ++i) Log("Arg %d: '%s'", i, vector.entries[i]);

  std::vector<char*> arguments;
  arguments.reserve(vector.entries.size() + 1);
  // These pointers lead into the vector's strings, so the vector must not change until the runtime
  // returns.
  for (const std::string& entry : vector.entries) arguments.push_back(const_cast<char*>(entry.c_str()));
  arguments.push_back(nullptr);
  const char* presetArguments[] = {nullptr};
  const char* applicationClassPath[] = {vector.applicationClassPath ? vector.applicationClassPath->c_str() : nullptr};
  platform::removeJavaVirtualMachinesFromLibraryPath();
  // Counted before the call, since the runtime may enter main again inside it: main then sees a
  // count above 0 and keeps the first arguments.
  ++launchCount;
  // The count leaves out the closing null pointer.
  return state.runtimeEntry(static_cast<int>(vector.entries.size()), arguments.data(), 1, presetArguments, 1,
                            applicationClassPath, "", "", "java", "java", 0, 0, 0, 0);
}
