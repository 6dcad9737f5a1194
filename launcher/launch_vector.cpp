#include "launch_vector.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "launch.hpp"
#include "log.hpp"
#include "platform/library_path.hpp"
#include "platform/paths.hpp"

namespace {

// The vector's texts live as long as the process: the runtime may keep
// pointers to them.
char* copy(const std::string& text) { return ::strdup(text.c_str()); }

class VectorWriter {
 public:
  explicit VectorWriter(std::size_t count) : entries_(count + 1, nullptr) {}
  void put(char* entry) { entries_.at(next_++) = entry; }
  [[nodiscard]] std::size_t filled() const { return next_; }
  char** data() { return entries_.data(); }

 private:
  std::vector<char*> entries_;  // ends with a null entry
  std::size_t next_ = 0;
};

}  // namespace

int enterRuntime(const LaunchState& state, const char* executablePath) {
  const std::string& bundlePath = state.bundle.path();
  const std::string runtimePath = state.runtimePath.value_or("");
  const bool jarMode = state.launcherJar.has_value();
  const std::size_t count = 1 + state.systemArguments.size() + state.jvmOptions.size() +
                            state.defaultOptions.size() + 1 + state.jvmArguments.size() +
                            state.programArguments.size() + (state.moduleMode || jarMode ? 1 : 0);
  VectorWriter vector(count);

  vector.put(const_cast<char*>(executablePath));
  for (const auto& argument : state.systemArguments) vector.put(copy(argument));
  for (const auto& option : state.jvmOptions) {
    const auto text =
        platform::replaceAll(platform::replaceAll(option, "$APP_ROOT", bundlePath), "$JVM_RUNTIME", runtimePath);
    vector.put(copy(text));
    Log("Option: %@", text);
  }
  for (const auto& option : state.defaultOptions) {
    const auto text = platform::replaceAll(option, "$APP_ROOT", bundlePath);
    vector.put(copy(text));
    Log("DefaultOption: %@", text);
  }
  if (state.moduleMode) {
    vector.put(const_cast<char*>("-m"));
    vector.put(copy(*state.mainTarget));
  } else if (jarMode) {
    vector.put(const_cast<char*>("-jar"));
    vector.put(copy(*state.launcherJar));
  } else {
    vector.put(copy(state.mainTarget.value_or("")));
  }
  for (const auto& argument : state.jvmArguments) vector.put(copy(platform::replaceAll(argument, "$APP_ROOT", bundlePath)));
  for (char* argument : state.programArguments) vector.put(argument);

  Log("Command line passed to application:");
  for (std::size_t i = 0; i < vector.filled(); ++i) Log("Arg %d: '%s'", i, vector.data()[i]);

  const char* presetArguments[] = {nullptr};
  const char* applicationClassPath[] = {state.deployJarPath ? copy(*state.deployJarPath) : nullptr};
  platform::removeJavaVirtualMachinesFromLibraryPath();
  ++launchCount;
  return state.runtimeEntry(static_cast<int>(vector.filled()), vector.data(), 1, presetArguments, 1,
                            applicationClassPath, "", "", "java", "java", 0, 0, 0, 0);
}
