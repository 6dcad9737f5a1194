#include "class_path.hpp"

#include <string>
#include <utility>

#include "bundle_layout.hpp"
#include "launch_error.hpp"
#include "log.hpp"
#include "placeholders.hpp"
#include "platform/exception.hpp"
#include "platform/paths.hpp"
#include "platform/system_log.hpp"

namespace {

constexpr const char* kClassPathPrefix = "-Djava.class.path=";
constexpr const char* kJnlpMainClass = "com.sun.javaws.Main";

std::string javaDirectory(const LaunchState& state) { return state.bundle.path() + "/" + bundle_layout::kJavaFolder; }

void addJnlpOptions(LaunchState& state, const std::string& runtime) {
  // Dereferences deployJarPath, which chooseLaunchMode therefore sets just before the call.
  state.jvmOptions.insert(
      state.jvmOptions.end(),
      {"-classpath", *state.deployJarPath, "-Dsun.awt.warmup=true", "-Xverify:remote", "-Djnlpx.remove=true",
       "-DtrustProxy=true", platform::format("-Djava.security.policy=file:%@/lib/security/javaws.policy", runtime),
       platform::format("-Xbootclasspath/a:%@/lib/javaws.jar:%@/lib/deploy.jar:%@/lib/plugin.jar", runtime, runtime,
                        runtime)});
}

// The bundle's .jnlp file, relative to the bundle folder or else to the Java
// folder, copied to a private file for the runtime to read.
std::string copyJnlpFile(const LaunchState& state, const std::string& jnlpName) {
  auto copy = tmpFile();
  if (!copy) raiseLaunchError("The JNLP file cannot be copied: no temporary file could be created.");
  std::string source = platform::appendPathComponent(state.bundle.path(), jnlpName);
  // The bundle folder wins when both folders hold the name. The second path is not tested here; a
  // file missing from both is left to copyFrom to report.
  if (platform::fileKind(source) == platform::FileKind::missing) {
    source = platform::appendPathComponent(javaDirectory(state), jnlpName);
  }
  // Written into the file just created, never by name: nobody can swap a
  // link in between.
  if (const auto failure = copy->copyFrom(source)) {
    // Removed before the throw, as no caller learns the file's path on this way out.
    copy->remove();
    platform::systemLog(platform::format("Error: %@", *failure));
    throw platform::Exception("Error while copying JNLP File", "File copy error");
  }
  return copy->path();
}

void appendClassPathFromJavaDirectory(const LaunchState& state, std::string& option) {
  const std::string folder = javaDirectory(state);
  // Classes comes first, so a class there is found before one of the same name in a jar. With
  // a.jar and notes.txt in folder F, the option gains "F/Classes:F/a.jar".
  option += folder + "/Classes";
  const auto names = platform::listDirectory(folder);
  if (!names) raiseLaunchError(state.bundle.localizedString(bundle_layout::kJavaDirectoryNotFound));
  for (const auto& name : *names) {
    // Case matters and subfolders are not searched; the jars keep the order in which listDirectory
    // gives them.
    if (name.ends_with(".jar")) option += ":" + folder + "/" + name;
  }
}

}  // namespace

void startSystemArguments(LaunchState& state) {
  const std::string& bundlePath = state.bundle.path();
  // A colon separates class path entries, so a bundle path that holds one would be cut in two.
  if (bundlePath.find(':') != std::string::npos) {
    raiseLaunchError(state.bundle.localizedString(bundle_layout::kBundlePathContainsColon));
  }
  Log("Main Bundle Path: '%@'", bundlePath);
  state.systemArguments.clear();
  state.systemArguments.push_back(platform::format("-Djava.library.path=%@/Contents/MacOS", bundlePath));
}

void chooseLaunchMode(LaunchState& state, OptionLists options) {
  state.jvmOptions = std::move(options.jvmOptions);
  state.defaultOptions = std::move(options.defaultOptions);
  state.jvmArguments = std::move(options.jvmArguments);
  const auto launcherJar = state.bundle.jarLauncher();
  state.mainTarget = state.bundle.mainClassName();
  // A slash marks a module target: "app.module/app.Main" has one, "app.Main" does not. This looks
  // at the configured value, before JNLP mode replaces it.
  state.moduleMode = state.mainTarget && state.mainTarget->find('/') != std::string::npos;
  state.launcherJar.reset();

  const auto jnlpName = state.bundle.jnlpFile();
  if (jnlpName) {
    const std::string runtime = state.runtimePath.value_or("");
    state.deployJarPath = platform::appendPathComponent(runtime, "lib/deploy.jar");
    addJnlpOptions(state, runtime);
    // With the target now set, launcherJar stays empty below even if the bundle names a jar.
    state.mainTarget = kJnlpMainClass;
    state.jvmArguments.push_back(copyJnlpFile(state, *jnlpName));
  } else {
    if (state.moduleMode && launcherJar) raiseLaunchError("Modules cannot be used in conjuction with jar launcher");
    if (!state.mainTarget && !launcherJar) {
      raiseLaunchError(state.bundle.localizedString(bundle_layout::kMainClassNameRequired));
    }
  }
  Log("Main Class Name: '%@'", state.mainTarget);

  std::string option = kClassPathPrefix;
  if (launcherJar) {
    const std::string jarPath = javaDirectory(state) + "/" + *launcherJar;
    option += jarPath;
    // Recorded only when no main class is given; otherwise the jar merely serves as the class path
    // of that class.
    if (!state.mainTarget) state.launcherJar = jarPath;
  } else if (!state.moduleMode) {
    if (const auto entries = state.bundle.classPath()) {
      for (std::size_t i = 0; i < entries->size(); ++i) {
        // In bundle /A.app, the entries "$APP_ROOT/a.jar" and "$APP_ROOT/b.jar" become
        // "/A.app/a.jar:/A.app/b.jar".
        if (i > 0) option += ":";
        option += expandPlaceholders((*entries)[i], {.appRoot = state.bundle.path()});
      }
    } else {
      appendClassPathFromJavaDirectory(state, option);
    }
  }
  // In JNLP mode the runtime's own class path is used instead.
  if (!jnlpName && !state.moduleMode) state.systemArguments.push_back(option);
}

std::optional<platform::TemporaryFile> tmpFile() {
  const auto pathTemplate = platform::appendPathComponent(platform::temporaryDirectory(), "jnlpFile.XXXXXX.jnlp");
  int error = 0;
  auto file = platform::TemporaryFile::create(pathTemplate, 5, error);
  if (!file) Log("Error while creating tmp file");
  return file;
}
