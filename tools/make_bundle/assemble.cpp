#include "assemble.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <system_error>

#include "desktop_entry.hpp"
#include "desktop_install.hpp"
#include "icon.hpp"
#include "info_plist.hpp"
#include "interruption.hpp"
#include "jar_entries.hpp"
#include "jar_manifest.hpp"
#include "launch_texts.hpp"
#include "leftovers.hpp"
#include "mime_types.hpp"
#include "output_lock.hpp"
#include "output_place.hpp"
#include "runtime_image.hpp"
#include "staged_file.hpp"
#include "staging_folder.hpp"
#include "startup_archive.hpp"
#include "startup_archive_record.hpp"
#include "tool_error.hpp"
#include "windowing_toolkit.hpp"
#include "write_file.hpp"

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

// The launcher joins the paths of the jars in Contents/Java with ':' into the
// class path: a ':' in a name would split it into paths that lead elsewhere.
void requireNameWithoutColon(const fs::path& jar) {
  if (jar.filename().string().find(':') != std::string::npos) {
    throw InputError("the jar " + jar.string() + " has a ':' in its name, which would split the class path");
  }
}

// Every jar is a zip with a name of its own in Contents/Java, and one holds
// the main class; a main jar names it in its manifest. Returns the main
// class.
std::string checkJars(const BundleRequest& request, const std::vector<fs::path>& jars) {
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
    requireNameWithoutColon(jar);
    const auto entries = jarEntries(jar);
    if (!names.insert(jar.filename()).second) throw InputError("two jars are named " + jar.filename().string());
    found = found || std::find(entries.begin(), entries.end(), classEntry) != entries.end();
  }
  if (!found) throw InputError("the main class " + *mainClass + " is in none of the jars");
  if (mainClass) return *mainClass;
  mainClass = manifestMainClass(*request.mainJar);
  if (!mainClass) throw InputError(request.mainJar->string() + " names no Main-Class in its manifest");
  return *mainClass;
}

fs::path jlinkJdk(const BundleRequest& request) {
  if (request.jdk) return *request.jdk;
  const char* javaHome = std::getenv("JAVA_HOME");  // NOLINT(concurrency-mt-unsafe): read before any thread starts
  if (javaHome == nullptr || *javaHome == '\0') throw UsageError("--jlink needs --jdk or JAVA_HOME");
  return javaHome;
}

// The names the bundle's parts get.
struct BundleNames {
  std::string name;                     // CFBundleName
  std::string executable;               // in Contents/MacOS
  std::optional<std::string> iconFile;  // in Contents/Resources
};

InfoEntries infoEntries(const BundleRequest& request, const BundleNames& names) {
  InfoEntries entries{{"CFBundleDevelopmentRegion", std::string("en")},
                      {"CFBundleExecutable", names.executable},
                      {"CFBundleInfoDictionaryVersion", std::string("6.0")},
                      {"CFBundleName", names.name},
                      {"CFBundlePackageType", std::string("APPL")}};
  const auto add = [&entries](const char* key, const std::optional<std::string>& value) {
    if (value) entries.emplace_back(key, *value);
  };
  add("CFBundleIdentifier", request.identifier);
  add("CFBundleShortVersionString", request.appVersion);
  add("CFBundleVersion", request.appVersion);
  add("CFBundleIconFile", names.iconFile);
  if (!request.documentTypes.empty()) {
    std::vector<InfoDictionary> types;
    for (const auto& type : request.documentTypes) types.push_back(documentTypeEntry(type));
    entries.emplace_back("CFBundleDocumentTypes", types);
  }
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
  copyFile(file, target, error);
  if (error) throw InputError("cannot copy " + file.string() + " to the bundle: " + error.message());
}

// Writes the bundle's content into folder, the staging folder.
void fillBundle(const fs::path& folder, const BundleRequest& request, const BundleParts& parts,
                const std::vector<fs::path>& jars, const fs::path& jdk, const BundleNames& names) {
  const fs::path contents = folder / "Contents";
  for (const char* part : {"MacOS", "Java", "Resources/en.lproj"}) {
    std::error_code error;
    fs::create_directories(contents / part, error);
    if (error) throw InputError("cannot write " + folder.string() + ": " + error.message());
  }
  copyInto(parts.launcher, contents / "MacOS" / names.executable);
  copyInto(parts.javaHome, contents / "MacOS/java_home");
  copyInto(parts.hostBridge, contents / "MacOS/libhostbridge.so");
  for (const auto& jar : jars) copyInto(jar, contents / "Java" / jar.filename());
  if (names.iconFile) copyInto(*request.icon, contents / "Resources" / *names.iconFile);
  writeFile(contents / "Resources/en.lproj/Localizable.strings", englishLaunchTexts(names.name));

  if (request.runtime == RuntimeChoice::copy) {
    copyRuntime(request.runtimeSource, runtimeHome(contents));
  } else if (request.runtime == RuntimeChoice::jlink) {
    const auto modules = request.addModules.empty()
                             ? modulesNeeded(jdk, jars, request.module ? jars : std::vector<fs::path>{})
                             : request.addModules;
    linkRuntime(jdk, modules, runtimeHome(contents));
  }
  writeInfoPlist(contents / "Info.plist", infoEntries(request, names));

  std::error_code ignored;
  fs::permissions(folder,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  ignored);
}

// The desktop entries to write, none of them in the way unless replaced.
std::vector<fs::path> desktopEntryFiles(const BundleRequest& request) {
  std::vector<fs::path> files;
  if (request.desktopEntry) files.push_back(*request.desktopEntry);
  if (request.install) {
    files.push_back(installedEntryPath(*request.identifier));
    std::error_code error;
    fs::create_directories(files.back().parent_path(), error);
    if (error) throw InputError("cannot write in " + files.back().parent_path().string() + ": " + error.message());
  }
  for (const auto& file : files) {
    const auto status = fs::symlink_status(file);
    if (fs::exists(status) && !request.force) throw InputError(file.string() + " exists; --force replaces it");
    if (fs::is_directory(status)) throw InputError(file.string() + " is a folder, not a desktop entry");
  }
  return files;
}

// Takes the destination's lock and removes what killed runs left beside it,
// saying so.
OutputLock lockAndClear(const fs::path& destination) {
  OutputLock lock(destination);
  for (const auto& path : removeLeftovers(destination)) {
    std::fprintf(stderr, "make-bundle: removed %s, left by an earlier run that was killed\n", path.c_str());
  }
  return lock;
}

std::string desktopEntryFor(const BundleRequest& request, const BundleNames& names, const std::string& mainClass,
                            const std::vector<fs::path>& jars, const BundleMimeTypes& mime) {
  // The bundle's own path, not where a link to it would lead.
  const fs::path bundle =
      fs::weakly_canonical(fs::absolute(request.destination).parent_path()) / request.destination.filename();
  DesktopEntry entry{.name = names.name,
                     .comment = request.comment,
                     .executable = bundle / "Contents/MacOS" / names.executable,
                     .icon = std::nullopt,
                     .mimeTypes = mime.desktopTypes,
                     .categories = request.categories,
                     .mainClass = mainClass,
                     .terminal = request.terminal.value_or(!usesWindowingToolkit(jars))};
  if (names.iconFile) entry.icon = bundle / "Contents/Resources" / *names.iconFile;
  return desktopEntryText(entry);
}

// Trains the archive of the bundle in place and rewrites its Info.plist to
// read it. In a child of its own, as the assembly: a signal ends the training
// run with it.
void addStartupArchive(const BundleRequest& request, const BundleNames& names, const DeferredSignals& signals) {
  // Beside the bundle, so the archive moves in in one step; absolute, as the
  // launcher enters the bundle's working directory before the runtime starts.
  const StagingFolder work(fs::absolute(request.destination));
  signals.run([&] {
    BundleRequest archived = request;
    auto made = makeStartupArchive(request.destination, names.executable, request.archiveArguments,
                                   request.archiveTime.value_or(kDefaultTrainingTime), work.path());
    archived.jvmOptions.insert(archived.jvmOptions.end(), made.jvmOptions.begin(), made.jvmOptions.end());
    InfoEntries entries = infoEntries(archived, names);
    entries.emplace_back(startup_archive::kInfoKey, std::move(made.record));
    writeInfoPlist(request.destination / "Contents/Info.plist", entries);
  });
}

}  // namespace

void assembleBundle(const BundleRequest& request, const BundleParts& parts) {
  checkOutputPlace(request);
  const auto jars = applicationJars(request);
  const std::string mainClass = checkJars(request, jars);
  if (request.runtime == RuntimeChoice::copy) requireJavaLauncherLibrary(request.runtimeSource);
  const fs::path jdk = request.runtime == RuntimeChoice::jlink ? jlinkJdk(request) : fs::path();
  const BundleNames names{
      request.name.value_or(request.destination.stem().string()), request.executable.value_or(kDefaultExecutable),
      request.icon ? std::optional(request.destination.stem().string() + "." + iconExtension(*request.icon))
                   : std::nullopt};
  checkInfoEntries(infoEntries(request, names));
  const BundleMimeTypes mime =
      bundleMimeTypes(request.documentTypes, request.identifier.value_or(names.name), systemMimeDatabase());
  // One run at a time per destination and desktop entry: a second run's
  // rollback would otherwise undo the first's finished work.
  const OutputLock lock = lockAndClear(request.destination);
  if (fs::exists(fs::symlink_status(request.destination))) {
    if (!request.force) throw InputError(request.destination.string() + " exists; --force replaces it");
    checkReplaceable(request.destination);
  }
  const auto entryFiles = desktopEntryFiles(request);
  const auto mimePackage = mimePackageFile(request, mime);
  std::vector<OutputLock> entryLocks;
  for (const auto& file : entryFiles) entryLocks.push_back(lockAndClear(file));
  if (mimePackage) entryLocks.push_back(lockAndClear(*mimePackage));
  const std::string entryText = entryFiles.empty() ? "" : desktopEntryFor(request, names, mainClass, jars, mime);

  // From here on a signal waits until what has been written is removed.
  const DeferredSignals signals;
  StagingFolder staging(request.destination);
  std::vector<StagedFile> entries;
  // The types first, then the entries that name them.
  if (mimePackage) entries.emplace_back(*mimePackage, mimePackageXml(mime.declared));
  for (const auto& file : entryFiles) entries.emplace_back(file, entryText);
  signals.run([&] {
    fillBundle(staging.path(), request, parts, jars, jdk, names);
    // For packages of the bundle, which install it for the system.
    if (!mime.declared.empty()) {
      writeFile(staging.path() / "Contents/Resources/mime.xml", mimePackageXml(mime.declared));
    }
  });
  staging.moveIntoPlace(request.force);
  // Only after the archive: a failed or interrupted training run leaves no
  // entry behind. Any failure puts back what was there before.
  try {
    if (request.archive) addStartupArchive(request, names, signals);
    for (auto& entry : entries) entry.moveIntoPlace(request.force);
  } catch (...) {
    for (auto& entry : entries) entry.takeBack();
    staging.takeBack();
    throw;
  }
  if (request.install) {
    refreshDesktopCaches(installedEntryPath(*request.identifier), !mime.desktopTypes.empty(), mimePackage);
  }
}

}  // namespace make_bundle
