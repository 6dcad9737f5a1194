#include "bundle/plan.hpp"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "archive/startup_archive.hpp"
#include "bundle/launch_texts.hpp"
#include "bundle/output_place.hpp"
#include "bundle_layout.hpp"
#include "desktop/desktop_entry.hpp"
#include "desktop/icon.hpp"
#include "desktop/mime_handlers.hpp"
#include "desktop/mime_types.hpp"
#include "java/jar_entries.hpp"
#include "java/jar_manifest.hpp"
#include "java/outside_files.hpp"
#include "java/windowing_toolkit.hpp"
#include "model/path_within.hpp"
#include "model/tool_error.hpp"
#include "package/package_metadata.hpp"
#include "package/package_plan.hpp"
#include "package/private_files.hpp"
#include "package/system_names.hpp"
#include "runtime/installed_runtime.hpp"
#include "runtime/jdk_choice.hpp"
#include "runtime/runtime_image.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultExecutable = "launcher";

// A jar of the application: where it is read from, and its path in
// Contents/Java.
struct ApplicationJar {
  fs::path source;
  fs::path inJavaFolder;
};

// Jars of the module path: files as given, folders by the jars in them.
std::vector<ApplicationJar> modulePathJars(const std::vector<fs::path>& modulePath) {
  std::vector<ApplicationJar> jars;
  for (const auto& entry : modulePath) {
    if (!fs::is_directory(entry)) {
      jars.push_back({entry, entry.filename()});
      continue;
    }
    std::vector<fs::path> found;
    for (const auto& file : fs::directory_iterator(entry)) {
      if (file.path().extension() == ".jar") found.push_back(file.path());
    }
    std::sort(found.begin(), found.end());
    for (const auto& jar : found) jars.push_back({jar, jar.filename()});
  }
  return jars;
}

// A jar named relative to the application's folder must be a file in it, as
// named: the bundle holds the folder's copy, in which links out of the
// folder become what they lead to.
ApplicationJar jarInFolder(const fs::path& folder, const fs::path& jar) {
  const fs::path relative = jar.lexically_normal();
  std::error_code error;
  if (jar.is_absolute() || relative.empty() || *relative.begin() == ".." ||
      !fs::is_regular_file(folder / relative, error)) {
    throw InputError("the jar " + jar.string() + " is no file in the application's folder " + folder.string());
  }
  return {folder / relative, relative};
}

// The jars at the top of the folder, in an order that does not depend on the
// file system.
std::vector<fs::path> topJars(const fs::path& folder) {
  std::vector<fs::path> jars;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".jar" && entry.is_regular_file()) jars.push_back(entry.path().filename());
  }
  std::sort(jars.begin(), jars.end());
  return jars;
}

// The class path's jars in the order given, the main jar first.
std::vector<ApplicationJar> applicationJars(const BundleRequest& request) {
  if (request.module) return modulePathJars(request.modulePath);
  std::vector<fs::path> named;
  if (request.mainJar) named.push_back(*request.mainJar);
  for (const auto& jar : request.jars) {
    if (std::find(named.begin(), named.end(), jar) == named.end()) named.push_back(jar);
  }
  std::vector<ApplicationJar> jars;
  if (!request.input) {
    for (const auto& jar : named) jars.push_back({jar, jar.filename()});
    return jars;
  }
  for (const auto& jar : named) jars.push_back(jarInFolder(*request.input, jar));
  if (!request.jars.empty()) return jars;
  // Named none: the jars at the top of the folder. A main jar whose manifest
  // names no Class-Path goes first and brings the others, as jpackage has it;
  // jars in subfolders, such as plug-ins, are the application's to load.
  if (request.mainJar && manifestAttribute(jars.front().source, "Class-Path")) return jars;
  const auto mainJar = request.mainJar ? std::optional<fs::path>(jars.front().inJavaFolder) : std::nullopt;
  for (const auto& jar : topJars(*request.input)) {
    if (jar != mainJar) jars.push_back(jarInFolder(*request.input, jar));
  }
  if (jars.empty()) throw InputError("the application's folder " + request.input->string() + " holds no jar");
  return jars;
}

std::string listed(const std::vector<ApplicationJar>& jars) {
  std::string text;
  for (const auto& jar : jars) text += (text.empty() ? "" : ", ") + jar.inJavaFolder.string();
  return text;
}

// Says which jars of the application's folder the tool, not the user, put on
// the class path.
void sayJarsFromTheFolder(const BundleRequest& request, const std::vector<ApplicationJar>& jars) {
  const bool chosen = request.input && request.jars.empty() && jars.size() > (request.mainJar ? 1U : 0U);
  if (request.quiet || !chosen) return;
  const std::string which = request.mainJar
                                ? "the main jar, whose manifest names no Class-Path, then the other jars at the top of "
                                : "the jars at the top of ";
  std::printf("make-bundle: the class path is %s: %s%s by name (jars named after the options give it otherwise)\n",
              listed(jars).c_str(), which.c_str(), request.input->c_str());
  std::fflush(stdout);
}

// The launcher joins the class path with ':' and the jars' paths: a ':' in
// a path would split it into paths that lead elsewhere.
void requirePathWithoutColon(const ApplicationJar& jar) {
  if (jar.inJavaFolder.string().find(':') != std::string::npos) {
    throw InputError("the jar " + jar.source.string() + " has a ':' in its name, which would split the class path");
  }
}

std::string classEntry(std::string mainClass) {
  std::replace(mainClass.begin(), mainClass.end(), '.', '/');
  return mainClass + ".class";
}

struct EntryPoint {
  std::string mainClass;
  fs::path mainJar;  // the jar that holds it, or the one java -jar starts
};

// Every jar is a zip with a path of its own in Contents/Java, and one holds
// the main class; a main jar names it in its manifest.
EntryPoint findEntryPoint(const BundleRequest& request, const std::vector<ApplicationJar>& jars) {
  std::optional<std::string> mainClass = request.mainClass;
  if (request.module) mainClass = request.module->substr(request.module->find('/') + 1);
  std::optional<fs::path> holder;
  std::set<fs::path> paths;
  for (const auto& jar : jars) {
    requirePathWithoutColon(jar);
    const auto entries = jarEntries(jar.source);
    if (!paths.insert(jar.inJavaFolder).second) throw InputError("two jars are named " + jar.inJavaFolder.string());
    if (mainClass && !holder && std::find(entries.begin(), entries.end(), classEntry(*mainClass)) != entries.end()) {
      holder = jar.source;
    }
  }
  if (mainClass) {
    if (!holder) throw InputError("the main class " + *mainClass + " is in none of the jars");
    return {*mainClass, *holder};
  }
  const fs::path mainJar = jars.front().source;
  mainClass = manifestMainClass(mainJar);
  if (!mainClass) throw InputError(request.mainJar->string() + " names no Main-Class in its manifest");
  return {*mainClass, mainJar};
}

// What the launch names outside the application, and what the bundle does
// with it: the copies it brings in, as the class path and the JVM options
// then name them, and what stays outside.
struct OutsideFiles {
  std::vector<std::string> classPath;      // brought Class-Path entries, in Contents/Java
  std::vector<fs::path> classPathSources;  // where they come from
  std::vector<std::string> jvmOptions;     // the request's, naming the copies
  std::vector<fs::path> kept;              // what the bundle needs where it is
  std::vector<fs::path> keptClassPath;     // those of them on the class path
};

// Alone, a main jar starts as java -jar would start it.
bool isJarLauncher(const BundleRequest& request, const std::vector<ApplicationJar>& jars, const OutsideFiles& outside) {
  return request.mainJar && jars.size() == 1 && outside.classPath.empty();
}

InfoEntries infoEntries(const BundleRequest& request, const BundlePlan& plan, const std::vector<ApplicationJar>& jars,
                        const EntryPoint& entryPoint, const std::optional<std::string>& iconFile,
                        const OutsideFiles& outside, const std::optional<SplashImage>& splash) {
  InfoEntries entries;
  const auto set = [&entries](const char* key, InfoValue value) { setInfoEntry(entries, key, std::move(value)); };
  const auto add = [&set](const char* key, const std::optional<std::string>& value) {
    if (value) set(key, *value);
  };
  set(bundle_layout::kDevelopmentRegion, std::string("en"));
  set(bundle_layout::kExecutable, plan.executable);
  set(bundle_layout::kInfoDictionaryVersion, std::string("6.0"));
  set(bundle_layout::kName, plan.name);
  set(bundle_layout::kPackageType, std::string("APPL"));
  add(bundle_layout::kIdentifier, request.identifier);
  add(bundle_layout::kShortVersion, request.appVersion);
  add(bundle_layout::kVersion, request.appVersion);
  add(bundle_layout::kIconFile, iconFile);
  if (!request.documentTypes.empty()) {
    std::vector<InfoDictionary> types;
    for (const auto& type : request.documentTypes) types.push_back(documentTypeEntry(type));
    set(bundle_layout::kDocumentTypes, types);
  }
  // With more jars than the main jar, or jars brought from outside, the
  // bundle names the main class and a class path of them all, and takes
  // from the manifest what java -jar would.
  const bool jarLauncher = isJarLauncher(request, jars, outside);
  std::vector<std::string> options;
  if (request.module) {
    set(bundle_layout::kMainClassName, *request.module);
    options.push_back(std::string("--module-path=$APP_ROOT/") + bundle_layout::kJavaFolder);
  } else if (jarLauncher) {
    set(bundle_layout::kJarLauncher, jars.front().inJavaFolder.string());
  } else {
    set(bundle_layout::kMainClassName, entryPoint.mainClass);
    std::vector<std::string> classPath = outside.classPath;
    for (const auto& jar : jars) {
      classPath.push_back(std::string("$APP_ROOT/") + bundle_layout::kJavaFolder + "/" + jar.inJavaFolder.string());
    }
    set(bundle_layout::kClassPath, classPath);
    options = manifestLaunchOptions(entryPoint.mainJar);
  }
  add(bundle_layout::kJvmVersion, request.jvmVersion);
  add(bundle_layout::kMaximumVersion, request.jvmMaxVersion);
  if (request.runtime != RuntimeChoice::installed) {
    set(bundle_layout::kRuntime, std::string(bundle_layout::kRuntimeName));
  }
  if (request.jdkPreferred) set(bundle_layout::kJdkPreferred, true);
  if (request.ignorePsn) set(bundle_layout::kIgnorePsn, true);
  add(bundle_layout::kWorkingDirectory, request.workingDirectory);
  if (splash) options.push_back(splash->jvmOption);
  options.insert(options.end(), outside.jvmOptions.begin(), outside.jvmOptions.end());
  if (!options.empty()) set(bundle_layout::kJvmOptions, options);
  if (!request.defaultOptions.empty()) set(bundle_layout::kDefaultOptions, request.defaultOptions);
  if (!request.arguments.empty()) set(bundle_layout::kArguments, request.arguments);
  return entries;
}

// How many entries a warning names before it counts the rest.
constexpr std::size_t kNamedEntries = 5;

std::string shortList(const std::vector<std::string>& entries) {
  std::string text;
  for (std::size_t i = 0; i < entries.size() && i < kNamedEntries; ++i) text += (i == 0 ? "" : ", ") + entries[i];
  if (entries.size() > kNamedEntries) text += " and " + std::to_string(entries.size() - kNamedEntries) + " more";
  return text;
}

// An absolute path, or a URL of a scheme of its own (file:, http:).
bool leadsAnywhere(std::string_view entry) {
  if (entry.starts_with('/')) return true;
  const auto colon = entry.find(':');
  const auto slash = entry.find('/');
  return colon != std::string_view::npos && colon > 0 && (slash == std::string_view::npos || colon < slash);
}

// An entry of the main jar's Class-Path that the bundle holds.
struct ClassPathEntry {
  std::string written;  // as the manifest has it
  fs::path path;        // below the main jar's folder, as in Contents/Java; empty: that folder
  bool folder = false;
};

// The entries of the main jar's Class-Path, separated by blanks; those that
// lead anywhere, or out of the jar's folder, where the bundle does not follow.
struct ManifestClassPath {
  std::vector<ClassPathEntry> within;
  std::vector<std::string> outside;
  std::vector<std::string> leaving;
};

ManifestClassPath manifestClassPath(const ApplicationJar& mainJar, std::string_view value) {
  ManifestClassPath classPath;
  while (!value.empty()) {
    const std::string written(value.substr(0, value.find(' ')));
    value.remove_prefix(std::min(value.size(), written.size() + 1));
    if (written.empty()) continue;
    if (leadsAnywhere(written)) {
      classPath.outside.push_back(written);
      continue;
    }
    fs::path path = (mainJar.inJavaFolder.parent_path() / decodedUrl(written)).lexically_normal();
    if (!path.has_filename() || path == ".") path = path.parent_path();
    // An encoded '/' makes a path that the bundle's folder cannot hold.
    if (path.is_absolute() || (!path.empty() && *path.begin() == "..")) {
      classPath.leaving.push_back(written);
    } else {
      classPath.within.push_back({written, path});
    }
  }
  return classPath;
}

// What the main jar's Class-Path names within its folder, as the bundle gets
// it: each existing file or folder once, and none that a jar of the class
// path already is, where the entry leads in the bundle.
std::vector<ClassPathEntry> broughtEntries(const std::vector<ClassPathEntry>& within, const fs::path& folder,
                                           const std::vector<ApplicationJar>& jars) {
  const std::string manifest = jars.front().source.string() + "'s manifest puts ";
  const auto inTheWay = [&](const ClassPathEntry& entry, const ApplicationJar& jar) {
    return InputError(manifest + entry.written + " on the class path, which the bundle cannot hold beside the jar " +
                      jar.source.string() + ": both would be " +
                      (fs::path(bundle_layout::kJavaFolder) / jar.inJavaFolder).string());
  };
  std::vector<ClassPathEntry> brought;
  for (auto entry : within) {
    const fs::path source = folder / entry.path;
    std::error_code error;
    const auto type = fs::status(source, error).type();
    const auto jar = std::find_if(jars.begin(), jars.end(), [&](const ApplicationJar& candidate) {
      return isWithin(candidate.inJavaFolder, entry.path);
    });
    if (jar != jars.end() && jar->inJavaFolder == entry.path) {
      if (type != fs::file_type::not_found && !fs::equivalent(jar->source, source, error)) throw inTheWay(entry, *jar);
      continue;
    }
    if (type == fs::file_type::not_found) {
      throw InputError(manifest + entry.written + " on the class path, and " + source.string() + " does not exist");
    }
    if (error) throw InputError("cannot read " + source.string() + ": " + error.message());
    if (type != fs::file_type::regular && type != fs::file_type::directory) {
      throw InputError(manifest + entry.written + " on the class path, and " + source.string() +
                       " is no file or folder");
    }
    if (jar != jars.end()) throw inTheWay(entry, *jar);
    entry.folder = type == fs::file_type::directory;
    brought.push_back(std::move(entry));
  }
  // Once each: an entry named again, or lying in a folder named too, comes
  // with the other.
  std::vector<ClassPathEntry> once;
  for (std::size_t i = 0; i < brought.size(); ++i) {
    bool withAnother = false;
    for (std::size_t j = 0; j < brought.size() && !withAnother; ++j) {
      withAnother =
          j != i && isWithin(brought[i].path, brought[j].path) && (brought[i].path != brought[j].path || j < i);
    }
    if (!withAnother) once.push_back(brought[i]);
  }
  return once;
}

// The main jar's Class-Path names jars (and folders) the JVM finds beside it.
// Those within its folder come into the bundle with it, at the same places,
// so that the manifest leads to them there; the application's folder holds
// them already, or the application does without. Absolute entries, and
// relative ones that lead out of the folder, stay as they are, named in a
// warning. Gives the absolute ones, which planOutsideFiles decides on.
std::vector<std::string> planManifestClassPath(const BundleRequest& request, const std::vector<ApplicationJar>& jars,
                                               BundlePlan& plan) {
  const ApplicationJar& mainJar = jars.front();
  const auto value = manifestAttribute(mainJar.source, "Class-Path");
  if (!value) return {};
  const ManifestClassPath classPath = manifestClassPath(mainJar, *value);
  if (!request.input) {
    const fs::path folder = mainJar.source.parent_path();
    for (const auto& entry : broughtEntries(classPath.within, folder, jars)) {
      const PlannedFile file{folder / entry.path, fs::path(bundle_layout::kJavaFolder) / entry.path};
      (entry.folder ? plan.folders : plan.files).push_back(file);
      if (request.package.formats.empty()) continue;
      for (fs::path part = entry.path; !part.empty(); part = part.parent_path()) requirePackageableName(folder / part);
      if (entry.folder) requirePackageableFolder(file.source);
    }
  }
  if (!classPath.leaving.empty()) {
    std::fprintf(
        stderr,
        "make-bundle: warning: the bundle leaves out %s, which %s's manifest puts on the class path from outside %s\n",
        shortList(classPath.leaving).c_str(), mainJar.source.c_str(),
        request.input ? "the application's folder" : "the jar's folder");
  }
  return classPath.outside;
}

// An outside file or folder as the launch names it.
struct OutsideEntry {
  fs::path path;
  bool classPath = false;  // named by the main jar's manifest, else by the JVM options
};

// The names at the top of Contents/Java the plan gives already, each with
// what takes it.
std::vector<std::pair<fs::path, fs::path>> takenNames(const BundleRequest& request,
                                                      const std::vector<ApplicationJar>& jars, const BundlePlan& plan) {
  std::vector<std::pair<fs::path, fs::path>> taken;
  for (const auto& jar : jars) taken.emplace_back(*jar.inJavaFolder.begin(), jar.source);
  const fs::path java = bundle_layout::kJavaFolder;
  for (const auto* files : {&plan.files, &plan.folders}) {
    for (const auto& file : *files) {
      const fs::path inJava = file.target.lexically_relative(java);
      if (!inJava.empty() && *inJava.begin() != "..") taken.emplace_back(*inJava.begin(), file.source);
    }
  }
  if (request.input) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(*request.input, error)) {
      taken.emplace_back(entry.path().filename(), entry.path());
    }
  }
  return taken;
}

// The absolute paths of the main jar's Class-Path and of the JVM options'
// module paths and agents are files of the building machine. Brought in, each
// becomes a file or folder of that name at the top of Contents/Java, the
// Class-Path's copies ahead of the jars on the class path (so that the
// machine's own versions, which the manifest still names, do not come first)
// and the options naming the copies; kept, each is named in a warning.
OutsideFiles planOutsideFiles(const BundleRequest& request, const std::vector<ApplicationJar>& jars,
                              const std::vector<std::string>& manifestOutside, BundlePlan& plan) {
  const bool bring = request.bringOutside.value_or(!request.package.formats.empty());
  std::vector<OutsideEntry> entries;
  std::vector<std::string> unreachable;  // Class-Path URLs of other schemes
  for (const auto& written : manifestOutside) {
    if (const auto file = classPathFile(written)) {
      entries.push_back({*file, true});
    } else {
      unreachable.push_back(written);
    }
  }
  std::vector<std::string> optionPaths;
  changedOptionPaths(request.jvmOptions, [&](const std::string& path) {
    if (namesOutside(path)) {
      optionPaths.push_back(path);
      entries.push_back({fs::path(path).lexically_normal(), false});
    }
    return path;
  });

  OutsideFiles outside;
  auto taken = takenNames(request, jars, plan);
  std::vector<std::pair<fs::path, fs::path>> copies;  // outside path, its name in Contents/Java
  std::vector<std::string> brought;
  for (const auto& entry : entries) {
    const auto copy = std::find_if(copies.begin(), copies.end(), [&](const auto& c) { return c.first == entry.path; });
    std::error_code error;
    const auto type = fs::status(entry.path, error).type();
    if (!bring || (copy == copies.end() && type == fs::file_type::not_found)) {
      if (type != fs::file_type::not_found) {
        if (std::find(outside.kept.begin(), outside.kept.end(), entry.path) == outside.kept.end()) {
          outside.kept.push_back(entry.path);
        }
        if (entry.classPath) outside.keptClassPath.push_back(entry.path);
      } else if (bring) {
        std::fprintf(stderr,
                     "make-bundle: warning: the bundle goes without %s, which %s names and which does not exist\n",
                     entry.path.c_str(),
                     entry.classPath ? (jars.front().source.string() + "'s manifest").c_str() : "a JVM option");
      }
      continue;
    }
    fs::path name = entry.path.has_filename() ? entry.path.filename() : entry.path.parent_path().filename();
    if (copy == copies.end()) {
      if (type != fs::file_type::regular && type != fs::file_type::directory) {
        throw InputError("the bundle cannot bring in " + entry.path.string() + ": it is no file or folder");
      }
      // The launcher and the JVM join paths with ':'.
      if (name.string().find(':') != std::string::npos) {
        throw InputError("the bundle cannot bring in " + entry.path.string() +
                         ": the ':' in its name would split the class path");
      }
      const auto clash = std::find_if(taken.begin(), taken.end(), [&](const auto& t) { return t.first == name; });
      if (clash != taken.end()) {
        throw InputError("the bundle cannot bring in " + entry.path.string() + " as " +
                         (fs::path(bundle_layout::kJavaFolder) / name).string() + ", which " + clash->second.string() +
                         " is already; --keep-outside leaves it where it is");
      }
      taken.emplace_back(name, entry.path);
      copies.emplace_back(entry.path, name);
      const bool folder = type == fs::file_type::directory;
      const PlannedFile file{entry.path, fs::path(bundle_layout::kJavaFolder) / name};
      (folder ? plan.folders : plan.files).push_back(file);
      if (!request.package.formats.empty()) {
        requirePackageableName(file.source);
        if (folder) requirePackageableFolder(file.source);
      }
      brought.push_back(entry.path.string() + " as " + file.target.string());
    }
    if (entry.classPath) {
      outside.classPath.push_back(std::string("$APP_ROOT/") + bundle_layout::kJavaFolder + "/" + name.string());
      outside.classPathSources.push_back(entry.path);
    }
  }
  outside.jvmOptions = changedOptionPaths(request.jvmOptions, [&](const std::string& path) {
    const auto copy = std::find_if(copies.begin(), copies.end(),
                                   [&](const auto& c) { return c.first == fs::path(path).lexically_normal(); });
    return copy == copies.end() ? path
                                : std::string("$APP_ROOT/") + bundle_layout::kJavaFolder + "/" + copy->second.string();
  });

  std::vector<std::string> classPathNeeds = unreachable;
  std::vector<std::string> optionNeeds;
  if (!bring) {
    classPathNeeds.clear();
    for (const auto& written : manifestOutside) classPathNeeds.push_back(written);
    optionNeeds = optionPaths;
  }
  if (!classPathNeeds.empty()) {
    std::fprintf(
        stderr,
        "make-bundle: warning: the bundle needs files outside it, which %s's manifest puts on the class path: %s\n",
        jars.front().source.c_str(), shortList(classPathNeeds).c_str());
  }
  if (!optionNeeds.empty()) {
    std::fprintf(stderr, "make-bundle: warning: the bundle needs files outside it, which its JVM options name: %s\n",
                 shortList(optionNeeds).c_str());
  }
  if (!brought.empty() && !request.quiet) {
    std::printf("make-bundle: the bundle brings in from outside the application %s\n", shortList(brought).c_str());
    std::fflush(stdout);
  }
  return outside;
}

// The entry of the bundle at its place: the user's, or the package's, which
// names the icon by its theme name.
std::string desktopEntryFor(const BundleRequest& request, const BundlePlan& plan, const fs::path& executable,
                            const std::optional<fs::path>& icon, bool terminal, const BundleMimeTypes& mime) {
  DesktopEntry entry{.name = plan.name,
                     .comment = request.comment,
                     .executable = executable,
                     .icon = icon,
                     .mimeTypes = mime.desktopTypes,
                     .categories = request.categories,
                     .windowClass = plan.windowClass,
                     .terminal = terminal};
  return desktopEntryText(entry);
}

// The MIME package and desktop entries beside the bundle, and the caches to
// refresh after an install.
void planDesktopFiles(const BundleRequest& request, BundlePlan& plan, const std::optional<std::string>& iconFile,
                      const std::vector<ApplicationJar>& jars) {
  const MimeDatabase database = systemMimeDatabase();
  const BundleMimeTypes mime = bundleMimeTypes(request.documentTypes, request.identifier.value_or(plan.name), database);
  const bool packaged = !request.package.formats.empty();
  // The desktop acts on the types of an installed entry or a package's at
  // once; a --desktop-entry file is only written.
  if (request.install || packaged) requireOrdinaryTypes(mime.desktopTypes, request.allowedTypes, database);
  if (request.install && !request.force) {
    if (const auto system = systemDesktopEntry(*request.identifier)) {
      throw InputError(system->string() + " is the system's entry of the desktop file ID " + *request.identifier +
                       ".desktop, which the installed one would hide; --force installs it all the same");
    }
  }
  if (!mime.declared.empty()) plan.mimePackage = mimePackageXml(mime.declared);
  std::optional<fs::path> installedPackage;
  if (request.install && !mime.declared.empty()) {
    installedPackage = installedMimePackagePath(*request.identifier);
    plan.outside.push_back({*installedPackage, plan.mimePackage, "MIME package"});
  }
  std::vector<fs::path> entries;
  if (request.desktopEntry) entries.push_back(*request.desktopEntry);
  if (request.install) entries.push_back(installedEntryPath(*request.identifier));
  if (entries.empty() && !packaged) return;
  // Read from the classes only for an entry that needs it.
  bool terminal = false;
  if (request.terminal) {
    terminal = *request.terminal;
  } else {
    std::vector<fs::path> sources;
    for (const auto& jar : jars) sources.push_back(jar.source);
    terminal = !usesWindowingToolkit(sources);
  }
  if (packaged) {
    if (request.input) requirePackageableFolder(*request.input);
    for (const auto& jar : jars) requirePackageableName(jar.source);
    PackageMetadata metadata = packageMetadata(request, plan.name);
    const fs::path installed = installedBundle(metadata, request.destination);
    const std::optional<fs::path> icon =
        request.icons.empty() ? std::nullopt : std::optional<fs::path>(*request.identifier);
    const fs::path executable = installed / bundle_layout::kExecutableFolder / plan.executable;
    // The AppImage's entry starts AppRun, as the format's tools expect: they
    // put the AppImage's own path in its place when they add it to the menu.
    PackageInputs inputs{.desktopEntry = desktopEntryFor(request, plan, executable, icon, terminal, mime),
                         .mimePackage = plan.mimePackage,
                         .executable = executable,
                         .console = terminal,
                         .appImageEntry = desktopEntryFor(request, plan, "AppRun", icon, terminal, mime)};
    plan.package = planPackages(request, std::move(metadata), inputs);
    if (!request.package.name && !request.quiet) {
      std::printf("make-bundle: the package is named %s after the identifier %s (--package-name names it otherwise)\n",
                  plan.package->metadata.name.c_str(), request.identifier->c_str());
      std::fflush(stdout);
    }
    // An AppImage installs nothing that could take over the system's.
    const auto& formats = request.package.formats;
    if (std::any_of(formats.begin(), formats.end(), [](const PackageFormat* f) { return f->installs(); })) {
      checkPackageTakesNothing(request, *plan.package);
    }
  }
  if (entries.empty()) return;
  // The bundle's own path, not where a link to it would lead.
  const fs::path bundle =
      fs::weakly_canonical(fs::absolute(request.destination).parent_path()) / request.destination.filename();
  std::optional<fs::path> icon;
  if (iconFile) icon = bundle / bundle_layout::kResourcesFolder / *iconFile;
  const std::string text =
      desktopEntryFor(request, plan, bundle / bundle_layout::kExecutableFolder / plan.executable, icon, terminal, mime);
  for (const auto& entry : entries) plan.outside.push_back({entry, text, kDesktopEntryKind});
  if (request.install) {
    const TypeHandlers handlers = typeHandlers(mime.desktopTypes, *request.identifier + ".desktop");
    if (!handlers.handled.empty()) {
      std::string types;
      for (const auto& type : handlers.handled) types += (types.empty() ? "" : ", ") + type;
      std::fprintf(stderr,
                   "make-bundle: warning: other applications open %s: the installed entry is offered for them, and "
                   "their default stays\n",
                   types.c_str());
    }
    plan.caches = DesktopCaches{installedEntryPath(*request.identifier), !mime.desktopTypes.empty(), installedPackage,
                                handlers.keep};
  }
}

// What the runtime image must start: the bundle's launch as its Info.plist
// gives it.
LinkedApplication linkedApplication(const BundleRequest& request, const InfoEntries& info,
                                    const std::vector<ApplicationJar>& jars) {
  LinkedApplication application{.jdk = chooseJdk(request.jdk),
                                .jars = {},
                                .modular = request.module.has_value(),
                                .mainTarget = {},
                                .jvmOptions = {},
                                .classPath = {},
                                .addModules = request.addModules,
                                .outside = {}};
  for (const auto& jar : jars) application.jars.push_back(jar.source);
  for (const auto& [key, value] : info) {
    if (key == bundle_layout::kMainClassName) application.mainTarget = std::get<std::string>(value);
    if (key == bundle_layout::kJvmOptions) application.jvmOptions = std::get<std::vector<std::string>>(value);
    if (key == bundle_layout::kClassPath) application.classPath = std::get<std::vector<std::string>>(value);
    // java -jar takes the main class from the manifest, and the rest of the
    // class path from its Class-Path, which a class path of the jar honours.
    if (key == bundle_layout::kJarLauncher) {
      application.classPath = {std::string("$APP_ROOT/") + bundle_layout::kJavaFolder + "/" +
                               std::get<std::string>(value)};
      application.mainTarget = *manifestMainClass(jars.front().source);
    }
  }
  for (const auto& [key, option] : request.defaultOptions) application.jvmOptions.push_back(option);
  return application;
}

// Which installed runtime the bundle starts on here: the newest it allows,
// on which a training run trains too.
std::string installedRuntimeLine(const InstalledRuntimes& runtimes) {
  if (!runtimes.chosen) {
    return "no installed runtime of " + runtimes.allowed + " is here: the bundle starts once one is installed";
  }
  return "the bundle starts here on Java " + runtimes.chosen->javaVersion + " in " + runtimes.chosen->path.string() +
         ", the newest installed of " + runtimes.allowed +
         (runtimes.capped ? "" : " (--jvm-max-version names the newest Java it may take)");
}

}  // namespace

BundlePlan plan(const BundleRequest& request, const BundleParts& parts) {
  checkArchiveRequest(request);
  checkOutputPlace(request);
  if (request.runtime == RuntimeChoice::copy) requireJavaLauncherLibrary(request.runtimeSource);
  BundlePlan plan;
  plan.destination = request.destination;
  plan.replace = request.force;
  plan.quiet = request.quiet;
  plan.name = request.name.value_or(request.destination.stem().string());
  plan.executable = request.executable.value_or(kDefaultExecutable);

  const auto jars = applicationJars(request);
  const EntryPoint entryPoint = findEntryPoint(request, jars);
  plan.mainClass = entryPoint.mainClass;
  plan.windowClass = request.windowClass.value_or(awtWindowClass(plan.mainClass));
  plan.windowClassGiven = request.windowClass.has_value();

  const fs::path macOS = bundle_layout::kExecutableFolder;
  const fs::path java = bundle_layout::kJavaFolder;
  plan.files = {{parts.launcher, macOS / plan.executable},
                {parts.javaHome, macOS / "java_home"},
                {parts.hostBridge, macOS / "libhostbridge.so"}};
  if (request.input) {
    plan.application = request.input;
  } else {
    for (const auto& jar : jars) plan.files.push_back({jar.source, java / jar.inJavaFolder});
  }
  std::vector<std::string> manifestOutside;
  if (request.mainJar) manifestOutside = planManifestClassPath(request, jars, plan);
  const OutsideFiles outside = planOutsideFiles(request, jars, manifestOutside, plan);
  std::optional<std::string> iconFile;
  if (!request.icons.empty()) {
    const fs::path& icon = request.icons.front();
    iconFile = request.destination.stem().string() + "." + iconExtension(icon);
    plan.files.push_back({icon, fs::path(bundle_layout::kResourcesFolder) / *iconFile});
  }

  // java -jar shows the main jar's own splash screen; a class path of the
  // bundle's needs it as a file.
  const bool classPathOfItsOwn = request.mainJar && !isJarLauncher(request, jars, outside);
  plan.splash = splashImage(request, classPathOfItsOwn ? std::optional(jars.front().source) : std::nullopt);
  if (plan.splash && iconFile && plan.splash->target.filename() == *iconFile) {
    throw InputError("the icon and the splash screen image would both be " + plan.splash->target.string() +
                     ": give the bundle another name");
  }

  plan.runtime.choice = request.runtime;
  if (request.runtime == RuntimeChoice::copy) plan.runtime.source = request.runtimeSource;
  plan.info = infoEntries(request, plan, jars, entryPoint, iconFile, outside, plan.splash);
  if (request.runtime == RuntimeChoice::jlink) {
    auto& application = plan.runtime.application = linkedApplication(request, plan.info, jars);
    application.jars.insert(application.jars.end(), outside.classPathSources.begin(), outside.classPathSources.end());
    application.outside = outside.keptClassPath;
  }
  checkInfoEntries(plan.info);
  plan.launchTexts = englishLaunchTexts(plan.name);
  planDesktopFiles(request, plan, iconFile, jars);
  if (plan.package) plan.package->outside = outside.kept;
  if (request.archive) {
    plan.archive = TrainingPlan{.arguments = request.archiveArguments,
                                .time = request.archiveTime.value_or(kDefaultTrainingTime),
                                .runtime = std::nullopt,
                                .oldest = std::nullopt};
  }
  refusePrivateFiles(plan, parts);
  sayJarsFromTheFolder(request, jars);
  if (request.runtime == RuntimeChoice::installed) {
    const InstalledRuntimes runtimes = installedRuntimes(request.jvmVersion, request.jvmMaxVersion);
    if (!request.quiet) plan.runtimeLine = installedRuntimeLine(runtimes);
    if (plan.archive) {
      plan.archive->runtime = runtimes.chosen;
      plan.archive->oldest = runtimes.oldest;
    }
  }
  return plan;
}

}  // namespace make_bundle
