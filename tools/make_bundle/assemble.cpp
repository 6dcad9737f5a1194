#include "assemble.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <system_error>

#include "info_plist.hpp"
#include "jar_entries.hpp"
#include "launch_texts.hpp"
#include "runtime_image.hpp"
#include "staging_folder.hpp"
#include "startup_archive.hpp"
#include "tool_error.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultExecutable = "launcher";

// Jars of the module path: files as given, folders by the jars in them.
std::vector<fs::path> modulePathJars(const std::vector<fs::path>& modulePath) {
  std::vector<fs::path> jars;
  for (const auto& entry : modulePath) {
    if (!fs::is_directory(entry)) {
      jars.push_back(entry);
      continue;
    }
    std::vector<fs::path> found;
    for (const auto& file : fs::directory_iterator(entry)) {
      if (file.path().extension() == ".jar") found.push_back(file.path());
    }
    std::sort(found.begin(), found.end());
    jars.insert(jars.end(), found.begin(), found.end());
  }
  return jars;
}

std::vector<fs::path> applicationJars(const BundleRequest& request) {
  if (request.module) return modulePathJars(request.modulePath);
  std::vector<fs::path> jars = request.jars;
  if (request.mainJar && std::find(jars.begin(), jars.end(), *request.mainJar) == jars.end()) {
    jars.insert(jars.begin(), *request.mainJar);
  }
  return jars;
}

// Every jar is a zip with a name of its own in Contents/Java, and one holds
// the main class.
void checkJars(const BundleRequest& request, const std::vector<fs::path>& jars) {
  std::optional<std::string> mainClass = request.mainClass;
  if (request.module) mainClass = request.module->substr(request.module->find('/') + 1);
  std::string classEntry;
  if (mainClass) {
    classEntry = *mainClass;
    std::replace(classEntry.begin(), classEntry.end(), '.', '/');
    classEntry += ".class";
  }
  bool found = !mainClass;
  std::set<fs::path> names;
  for (const auto& jar : jars) {
    const auto entries = jarEntries(jar);
    if (!names.insert(jar.filename()).second) throw InputError("two jars are named " + jar.filename().string());
    found = found || std::find(entries.begin(), entries.end(), classEntry) != entries.end();
  }
  if (!found) throw InputError("the main class " + *mainClass + " is in none of the jars");
}

fs::path jlinkJdk(const BundleRequest& request) {
  if (request.jdk) return *request.jdk;
  const char* javaHome = std::getenv("JAVA_HOME");  // NOLINT(concurrency-mt-unsafe): read before any thread starts
  if (javaHome == nullptr || *javaHome == '\0') throw UsageError("--jlink needs --jdk or JAVA_HOME");
  return javaHome;
}

InfoEntries infoEntries(const BundleRequest& request, const std::string& name, const std::string& executable) {
  InfoEntries entries{{"CFBundleDevelopmentRegion", std::string("en")},
                      {"CFBundleExecutable", executable},
                      {"CFBundleInfoDictionaryVersion", std::string("6.0")},
                      {"CFBundleName", name},
                      {"CFBundlePackageType", std::string("APPL")}};
  const auto add = [&entries](const char* key, const std::optional<std::string>& value) {
    if (value) entries.emplace_back(key, *value);
  };
  add("CFBundleIdentifier", request.identifier);
  add("CFBundleShortVersionString", request.appVersion);
  add("CFBundleVersion", request.appVersion);
  add("JVMMainClassName", request.module ? request.module : request.mainClass);
  if (request.mainJar) entries.emplace_back("JVMJARLauncher", request.mainJar->filename().string());
  add("JVMVersion", request.jvmVersion);
  if (request.runtime != RuntimeChoice::installed) entries.emplace_back("JVMRuntime", std::string(kRuntimeName));
  if (request.jdkPreferred) entries.emplace_back("JDKPreferred", true);
  if (request.ignorePsn) entries.emplace_back("IgnorePSN", true);
  add("WorkingDirectory", request.workingDirectory);
  std::vector<std::string> options;
  if (request.module) options.emplace_back("--module-path=$APP_ROOT/Contents/Java");
  options.insert(options.end(), request.jvmOptions.begin(), request.jvmOptions.end());
  if (!options.empty()) entries.emplace_back("JVMOptions", options);
  if (!request.defaultOptions.empty()) entries.emplace_back("JVMDefaultOptions", request.defaultOptions);
  if (!request.arguments.empty()) entries.emplace_back("JVMArguments", request.arguments);
  return entries;
}

void copyInto(const fs::path& file, const fs::path& target) {
  std::error_code error;
  fs::copy_file(file, target, error);
  if (error) throw InputError("cannot copy " + file.string() + " to the bundle: " + error.message());
}

void writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  out.close();
  if (!out) throw InputError("cannot write " + file.string());
}

}  // namespace

void assembleBundle(const BundleRequest& request, const BundleParts& parts) {
  const auto jars = applicationJars(request);
  checkJars(request, jars);
  if (request.runtime == RuntimeChoice::copy) requireJavaLauncherLibrary(request.runtimeSource);
  const fs::path jdk = request.runtime == RuntimeChoice::jlink ? jlinkJdk(request) : fs::path();
  if (fs::exists(fs::symlink_status(request.destination)) && !request.force) {
    throw InputError(request.destination.string() + " exists; --force replaces it");
  }

  StagingFolder staging(request.destination);
  const fs::path contents = staging.path() / "Contents";
  std::error_code error;
  for (const char* folder : {"MacOS", "Java", "Resources/en.lproj"}) fs::create_directories(contents / folder, error);
  if (error) throw InputError("cannot write " + staging.path().string() + ": " + error.message());

  const std::string name = request.name.value_or(request.destination.stem().string());
  const std::string executable = request.executable.value_or(kDefaultExecutable);
  copyInto(parts.launcher, contents / "MacOS" / executable);
  copyInto(parts.javaHome, contents / "MacOS/java_home");
  copyInto(parts.hostBridge, contents / "MacOS/libhostbridge.so");
  for (const auto& jar : jars) copyInto(jar, contents / "Java" / jar.filename());
  writeText(contents / "Resources/en.lproj/Localizable.strings", englishLaunchTexts(name));

  if (request.runtime == RuntimeChoice::copy) {
    copyRuntime(request.runtimeSource, runtimeHome(contents));
  } else if (request.runtime == RuntimeChoice::jlink) {
    const auto modules = request.addModules.empty()
                             ? modulesNeeded(jdk, jars, request.module ? jars : std::vector<fs::path>{})
                             : request.addModules;
    linkRuntime(jdk, modules, runtimeHome(contents));
  }
  writeInfoPlist(contents / "Info.plist", infoEntries(request, name, executable));

  fs::permissions(staging.path(),
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  error);
  staging.moveIntoPlace(request.force);
  if (!request.archive) return;
  try {
    BundleRequest archived = request;
    const auto options = makeStartupArchive(request.destination, executable, request.archiveArguments,
                                            request.archiveTime.value_or(kDefaultTrainingTime));
    archived.jvmOptions.insert(archived.jvmOptions.end(), options.begin(), options.end());
    writeInfoPlist(request.destination / "Contents/Info.plist", infoEntries(archived, name, executable));
  } catch (...) {
    staging.takeBack();
    throw;
  }
}

}  // namespace make_bundle
