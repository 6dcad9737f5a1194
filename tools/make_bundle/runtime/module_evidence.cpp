/*
 * Works out which JDK modules an application needs from evidence other than jdeps: class names and
 * strings in its class files, JVM options, and the descriptors on its module path. JdkClasses,
 * built from jimage's listing, maps a class to its module, and the searches ask it to tell JDK
 * names from the application's own. Names the JDK lacks are dropped or, for a module's firm
 * requirement, reported as an error. modulesOfModulePath falls back on the class search for
 * automatic modules, which declare no requirements. Unreadable jars are collected by the class
 * search instead of ending it.
 */
#include "runtime/module_evidence.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>

#include "files/input_file.hpp"
#include "java/class_constants.hpp"
#include "java/jar_entries.hpp"
#include "java/jar_manifest.hpp"
#include "model/tool_error.hpp"
#include "platform/exception.hpp"
#include "platform/process.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// The listing names every resource of the JDK, some 1.5 MB.
constexpr platform::ProcessLimits kListingLimits{.streamBytes = std::size_t{64} << 20U,
                                                 .total = std::chrono::minutes(5)};

constexpr std::string_view kVersionsFolder = "META-INF/versions/";

// A jar inside a jar is read in memory, up to this size.
constexpr std::uint64_t kLargestNestedJar = std::uint64_t{32} << 20U;

// The modules that establish a secure connection's keys on the runtimes
// that have them as modules of their own.
constexpr std::array<const char*, 1> kSecureConnectionModules = {"jdk.crypto.ec"};

// The formats of every locale but English's, which java.base holds.
constexpr const char* kLocaleDataModule = "jdk.localedata";

bool isLowerLetters(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool isRegion(std::string_view text) {
  return (text.size() == 2 && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) ||
         (text.size() == 3 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// A resource bundle for a locale other than English, such as
// app/Messages_de.properties or app/Texts_pt_BR.class: the application
// speaks its users' languages and formats their dates and numbers too.
bool isLocalizedResource(std::string_view name) {
  for (std::string_view extension : {".properties", ".class"}) {
    if (!name.ends_with(extension)) continue;
    // In app/Texts_pt_BR.class the stem is Texts_pt_BR and its last part, BR, is a region, so the
    // part before it, pt, is the language. Messages_de has no region and de is taken directly.
    std::string_view stem = name.substr(0, name.size() - extension.size());
    stem = stem.substr(stem.find_last_of('/') + 1);
    auto underscore = stem.find_last_of('_');
    if (underscore == std::string_view::npos) return false;
    std::string_view language = stem.substr(underscore + 1);
    if (isRegion(language)) {
      stem = stem.substr(0, underscore);
      underscore = stem.find_last_of('_');
      if (underscore == std::string_view::npos) return false;
      language = stem.substr(underscore + 1);
    }
    // An underscore at position 0 leaves no base name, so _de.properties does not count. Two or
    // three letters are the lengths of ISO 639 codes.
    return underscore > 0 && language.size() >= 2 && language.size() <= 3 && isLowerLetters(language) &&
           language != "en";
  }
  return false;
}

// Empty parts are dropped: "a,,b," gives a and b, and empty text gives nothing.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= text.size();) {
    const auto end = std::min(text.find(separator, start), text.size());
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// An option's value, given as --name=value or as the next option.
struct OptionValues {
  // A reference, so the options passed in must outlive this object.
  const std::vector<std::string>& options;

  [[nodiscard]] std::vector<std::string> of(const std::string& name) const {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < options.size(); ++i) {
      // Stepping over the value keeps it from being read as an option itself. A name that ends the
      // list has no value and is ignored.
      if (options[i] == name && i + 1 < options.size()) {
        values.push_back(options[++i]);
      } else if (options[i].starts_with(name + "=")) {
        values.push_back(options[i].substr(name.size() + 1));
      }
    }
    return values;
  }
};

// Whether a class-file entry is one the runtime of that feature release
// reads: any outside a multi-release jar's versions, and those of versions
// up to the feature release.
bool readByRuntime(const std::string& name, int feature) {
  if (!name.ends_with(".class")) return false;
  if (!name.starts_with(kVersionsFolder)) return true;
  const std::string_view rest = std::string_view(name).substr(kVersionsFolder.size());
  int version = 0;
  std::size_t digits = 0;
  // Stopping once version reaches 1000 prevents overflow: a longer number such as 12345 leaves a
  // digit where the slash is tested and is refused.
  for (; digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && version < 1000; ++digits) {
    version = version * 10 + (rest[digits] - '0');
  }
  // With feature 17, META-INF/versions/11/a/B.class is read and the same class under versions/21
  // is not. Feature 0, which makeLinkedRuntime passes for a release it cannot tell, leaves out
  // versions 9 and up.
  return digits > 0 && digits < rest.size() && rest[digits] == '/' && version <= feature;
}

}  // namespace

JdkClasses JdkClasses::read(const fs::path& jdk) {
  const fs::path image = jdk / "lib/modules";
  try {
    // The listing's JVM starts faster on its first compiler alone.
    const auto output = platform::runProcess((jdk / "bin/jimage").string(),
                                             {"-J-XX:TieredStopAtLevel=1", "list", image.string()}, kListingLimits);
    if (output.exitStatus != 0) throw InputError("jimage failed: " + output.standardError + output.standardOutput);
    return parse(output.standardOutput);
  } catch (const platform::Exception& e) {
    throw InputError("jimage failed: " + e.reason());
  }
}

JdkClasses JdkClasses::parse(std::string_view listing) {
  constexpr std::string_view kModuleLine = "Module: ";
  JdkClasses classes;
  for (std::size_t start = 0; start < listing.size();) {
    const auto end = std::min(listing.find('\n', start), listing.size());
    std::string_view line = listing.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.starts_with(kModuleLine)) {
      classes.modules_.emplace_back(line.substr(kModuleLine.size()));
      continue;
    }
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    // A class line before the first module line is skipped: size() - 1 would wrap for an empty
    // list.
    if (classes.modules_.empty() || !line.ends_with(".class")) continue;
    line.remove_suffix(6);
    // An index stays right while modules_ grows, where a pointer to an element would not. Should a
    // class be listed twice, the first module keeps it.
    classes.classes_.emplace(std::string(line), classes.modules_.size() - 1);
  }
  return classes;
}

const std::string* JdkClasses::moduleOf(std::string_view name) const {
  // Arbitrary string constants are tried as class names, so long ones are turned away before the
  // copy and the lookup.
  if (name.empty() || name.size() > 1024) return nullptr;
  std::string path(name);
  std::replace(path.begin(), path.end(), '.', '/');
  const auto found = classes_.find(path);
  // The pointer leads into this object's modules_ and is good as long as the object lives
  // unchanged.
  return found == classes_.end() ? nullptr : &modules_[found->second];
}

bool JdkClasses::hasModule(const std::string& module) const {
  return std::find(modules_.begin(), modules_.end(), module) != modules_.end();
}

// Gathers the names first and filters them once at the end, so that markers such as ALL-UNNAMED
// and the application's own modules drop out without cases of their own.
std::set<std::string> modulesOfOptions(const std::vector<std::string>& options, const JdkClasses& jdk) {
  std::set<std::string> named;
  const OptionValues values{options};
  for (const auto& value : values.of("--add-modules")) {
    for (const auto& module : split(value, ',')) {
      if (module == "ALL-SYSTEM") named.insert(jdk.modules().begin(), jdk.modules().end());
      named.insert(module);
    }
  }
  // M/package=TARGET,...: the module that opens or exports, and the
  // modules it does so to.
  for (const char* option : {"--add-opens", "--add-exports"}) {
    for (const auto& value : values.of(option)) {
      const auto equals = value.find('=');
      // java.base/java.lang=app.core gives java.base here and app.core below. Without a slash the
      // name ends at the equals sign, and with neither, min yields npos and the whole value is
      // taken.
      named.insert(value.substr(0, std::min(value.find('/'), equals)));
      if (equals != std::string::npos) {
        for (auto& target : split(std::string_view(value).substr(equals + 1), ',')) named.insert(std::move(target));
      }
    }
  }
  for (const auto& value : values.of("--add-reads")) {
    for (auto& module : split(value, '=')) {
      for (auto& target : split(module, ',')) named.insert(std::move(target));
    }
  }
  for (const auto& value : values.of("--patch-module")) named.insert(value.substr(0, value.find('=')));
  for (const auto& value : values.of("--enable-native-access")) {
    for (auto& module : split(value, ',')) named.insert(std::move(module));
  }
  // These options rely on a JDK module without naming it, so neither the loops above nor the class
  // files need bring it in.
  for (const auto& option : options) {
    if (option.starts_with("-javaagent:")) named.insert("java.instrument");
    if (option.starts_with("-agentlib:jdwp")) named.insert("jdk.jdwp.agent");
    if (option.starts_with("-XX:StartFlightRecording") || option == "-XX:+FlightRecorder") named.insert("jdk.jfr");
    if (option.starts_with("-Dcom.sun.management.jmxremote")) named.insert("jdk.management.agent");
    // The splash screen's library is java.desktop's.
    if (option.starts_with("-splash:")) named.insert("java.desktop");
    const auto equals = option.find('=');
    if (option.starts_with("-D") && equals != std::string::npos) {
      // A property can name an implementation class to load by reflection:
      // -Dapp.driver=java.sql.Driver adds the module that holds java/sql/Driver.
      if (const auto* module = jdk.moduleOf(std::string_view(option).substr(equals + 1))) named.insert(*module);
    }
  }
  std::set<std::string> modules;
  for (const auto& module : named) {
    if (jdk.hasModule(module)) modules.insert(module);
  }
  return modules;
}

NamedModules modulesOfNamedClasses(const std::vector<fs::path>& files, int feature, const JdkClasses& jdk) {
  NamedModules named;
  bool secureConnections = false;
  bool localized = false;
  const auto readClass = [&](const std::string& content) {
    const auto constants = classConstants(content);
    for (const auto& name : constants.classes) {
      if (const auto* module = jdk.moduleOf(name)) named.modules.insert(*module);
      secureConnections = secureConnections || name.starts_with("javax/net/ssl/");
    }
    // Strings count as well as class references, since Class.forName("java.sql.Driver") leaves the
    // name as a string alone. Text that is no JDK class finds nothing.
    for (const auto& text : constants.strings) {
      if (const auto* module = jdk.moduleOf(text)) named.modules.insert(*module);
      secureConnections = secureConnections || text.starts_with("https://");
    }
  };
  const auto wanted = [&](const std::string& name) {
    // The flag is set from the entry's name, before the test of whether to read it, so a
    // .properties file counts though its content is not read.
    localized = localized || isLocalizedResource(name);
    return readByRuntime(name, feature);
  };
  for (const auto& file : files) {
    try {
      if (file.extension() == ".class") {
        const InputFile classFile(file, "the class file");
        readClass(classFile.read(0, static_cast<std::size_t>(std::min(classFile.size(), kLargestEntry))));
        continue;
      }
      visitJarEntries(
          file, [&](const std::string& name) { return name.ends_with(".jar") || wanted(name); },
          [&](const std::string& name, const std::string& content) {
            if (!name.ends_with(".jar")) return readClass(content);
            // A jar inside the jar, as an OSGi bundle carries its libraries.
            try {
              // The same filter applies inside, and it refuses .jar names, so a jar two levels
              // down is not opened.
              visitHeldJarEntries(file / name, content, wanted,
                                  [&](const std::string&, const std::string& inner) { readClass(inner); });
            } catch (const InputError& e) {
              // Caught here and not by the outer handler, so that the rest of the outer jar is
              // still read.
              named.unreadable.emplace_back(e.what());
            }
          },
          kLargestNestedJar);
    } catch (const InputError& e) {
      named.unreadable.emplace_back(e.what());
    }
  }
  if (localized && jdk.hasModule(kLocaleDataModule)) named.modules.insert(kLocaleDataModule);
  // Key-exchange code is found through the security providers at run time, so class files can show
  // the use of TLS without naming this module. A JDK that lacks it fails hasModule, and jlink is
  // not given an unknown name.
  if (secureConnections) {
    for (const char* module : kSecureConnectionModules) {
      if (jdk.hasModule(module)) named.modules.insert(module);
    }
  }
  return named;
}

std::vector<fs::path> codeFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const auto extension = it->path().extension();
    // Links are passed over, so a jar linked under a second name in the folder is not read twice.
    if ((extension == ".jar" || extension == ".class") && it->is_regular_file(error) && !it->is_symlink(error)) {
      files.push_back(it->path());
    }
  }
  // The loop ends on an error as it does at the end, so the error is tested here; a folder that
  // does not exist arrives here too.
  if (error) throw InputError("cannot read " + folder.string() + ": " + error.message());
  std::sort(files.begin(), files.end());
  return files;
}

namespace {

// A module the JVM finds on a module path.
struct PathModule {
  std::string name;
  fs::path location;
  std::optional<ModuleDescriptor> descriptor;  // nothing: an automatic module
};

// A jar without a descriptor is named by its manifest, else by its file
// name as the JVM derives it: app-core-1.2.jar is app.core.
std::string automaticName(const fs::path& jar) {
  if (auto named = manifestAttribute(jar, "Automatic-Module-Name")) return *named;
  std::string stem = jar.stem().string();
  // In app-core-1.2 the first dash is followed by a letter and the second by 1 and a dot, so the
  // name is cut to app-core. In lib-2d-tools the 2 is followed by d, which makes it no version, so
  // nothing is cut.
  for (std::size_t dash = stem.find('-'); dash != std::string::npos; dash = stem.find('-', dash + 1)) {
    const std::size_t digit = dash + 1;
    std::size_t after = digit;
    while (after < stem.size() && stem[after] >= '0' && stem[after] <= '9') ++after;
    if (after > digit && (after == stem.size() || stem[after] == '.')) {
      stem.resize(dash);
      break;
    }
  }
  std::string name;
  // Runs of other characters shrink to one dot, and dots at either end are dropped: _a--b_ gives
  // a.b.
  for (const char c : stem) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (letter) {
      name += c;
    } else if (!name.empty() && name.back() != '.') {
      name += '.';
    }
  }
  while (!name.empty() && name.back() == '.') name.pop_back();
  return name;
}

// The descriptor the runtime of that feature release reads in a jar: a
// multi-release jar's newest one up to the release, else the jar's own.
std::optional<ModuleDescriptor> jarDescriptor(const fs::path& jar, int feature) {
  std::optional<ModuleDescriptor> found;
  int foundVersion = -1;
  constexpr std::string_view kDescriptor = "module-info.class";
  visitJarEntries(
      jar,
      [&](const std::string& name) {
        return name == kDescriptor || (name.ends_with(kDescriptor) && readByRuntime(name, feature));
      },
      [&](const std::string& name, const std::string& content) {
        int version = 0;
        if (name != kDescriptor) {
          for (const char c : name.substr(kVersionsFolder.size())) {
            if (c < '0' || c > '9') break;
            version = version * 10 + (c - '0');
          }
          if (name.size() != kVersionsFolder.size() + std::to_string(version).size() + 1 + kDescriptor.size()) return;
        }
        // Keeps the highest version whatever the order of the entries: for release 17, versions 9,
        // 11 and 21 give 11, as readByRuntime has refused 21 already.
        if (version <= foundVersion) return;
        if (auto descriptor = moduleDescriptor(content)) {
          found = std::move(descriptor);
          foundVersion = version;
        }
      });
  return found;
}

void addJarModule(const fs::path& jar, int feature, std::vector<PathModule>& modules) {
  auto descriptor = jarDescriptor(jar, feature);
  std::string name = descriptor ? descriptor->name : automaticName(jar);
  modules.push_back({std::move(name), jar, std::move(descriptor)});
}

// A folder holding module-info.class is a module, its classes unpacked.
bool addExplodedModule(const fs::path& folder, std::vector<PathModule>& modules) {
  const fs::path file = folder / "module-info.class";
  std::error_code error;
  // False tells modulePathModules that the folder may hold modules instead of being one.
  if (!fs::is_regular_file(file, error)) return false;
  const InputFile classFile(file, "the module descriptor");
  auto descriptor =
      moduleDescriptor(classFile.read(0, static_cast<std::size_t>(std::min(classFile.size(), kLargestEntry))));
  // A folder cannot be an automatic module, so there is no fallback as there is for a jar.
  if (!descriptor) throw InputError(file.string() + " is no module descriptor");
  std::string name = descriptor->name;
  modules.push_back({std::move(name), folder, std::move(descriptor)});
  return true;
}

// The modules of a module path in its order: a jar, an unpacked module, or
// a folder of both.
std::vector<PathModule> modulePathModules(const std::vector<std::string>& entries, int feature) {
  std::vector<PathModule> modules;
  for (const auto& entry : entries) {
    const fs::path path(entry);
    std::error_code error;
    if (!fs::is_directory(path, error)) {
      if (fs::is_regular_file(path, error)) addJarModule(path, feature, modules);
      continue;
    }
    if (addExplodedModule(path, modules)) continue;
    std::vector<fs::path> found;
    for (const auto& file : fs::directory_iterator(path, error)) found.push_back(file.path());
    std::sort(found.begin(), found.end());
    for (const auto& file : found) {
      if (file.extension() == ".jar" && fs::is_regular_file(file, error)) {
        addJarModule(file, feature, modules);
      } else if (fs::is_directory(file, error)) {
        addExplodedModule(file, modules);
      }
    }
  }
  return modules;
}

}  // namespace

std::set<std::string> modulesOfModulePath(const std::vector<std::string>& options,
                                          const std::optional<std::string>& mainModule, int feature,
                                          const JdkClasses& jdk) {
  const OptionValues values{options};
  std::vector<std::string> entries;
  // Upgrade entries come first, so their module wins in byName over one of the same name on the
  // module path.
  for (const char* option : {"--upgrade-module-path", "--module-path", "-p"}) {
    for (const auto& value : values.of(option)) {
      for (auto& entry : split(value, ':')) entries.push_back(std::move(entry));
    }
  }
  const auto modules = modulePathModules(entries, feature);
  // The first of a name is the one the JVM takes.
  std::unordered_map<std::string, const PathModule*> byName;
  for (const auto& module : modules) byName.emplace(module.name, &module);

  std::vector<std::string> roots;
  if (mainModule) roots.push_back(*mainModule);
  // A name that is not on the module path is left to modulesOfOptions, which looks it up in the
  // JDK.
  for (const auto& value : values.of("--add-modules")) {
    for (auto& module : split(value, ',')) {
      if (module == "ALL-MODULE-PATH") {
        for (const auto& onPath : modules) roots.push_back(onPath.name);
      } else if (byName.contains(module)) {
        roots.push_back(std::move(module));
      }
    }
  }

  std::set<std::string> needed;
  std::set<std::string> resolved;
  std::vector<std::string> missing;
  bool automatic = false;
  // Each name with the module that requires it; empty for a root.
  std::vector<std::pair<std::string, std::string>> pending;
  for (const auto& root : roots) pending.emplace_back(root, "");
  while (!pending.empty()) {
    // Copied, not referenced: pop_back destroys the element, and the pushes below can move the
    // vector.
    const auto [name, requiredBy] = pending.back();
    pending.pop_back();
    // Ends cycles and repeats: a module required by two others is handled once.
    if (!resolved.insert(name).second) continue;
    const auto onPath = byName.find(name);
    if (onPath == byName.end()) {
      if (jdk.hasModule(name)) {
        // Its own requirements are not followed, as jlink adds those of the modules it is given.
        needed.insert(name);
      } else if (!requiredBy.empty()) {
        // Missing modules are gathered so that one error names them all. A root found nowhere is
        // not counted, since no module requires it.
        missing.push_back(name + " (required by " + requiredBy + ")");
      }
      continue;
    }
    const auto& descriptor = onPath->second->descriptor;
    if (!descriptor) {
      automatic = true;
      continue;
    }
    for (const auto& requirement : descriptor->requirements) {
      const bool present = byName.contains(requirement.module) || jdk.hasModule(requirement.module);
      // An absent module under requires static is legal at run time and is skipped, whereas a
      // plain requirement goes on to be reported.
      if (!requirement.compileTimeOnly || present) pending.emplace_back(requirement.module, name);
    }
  }
  if (!missing.empty()) {
    std::sort(missing.begin(), missing.end());
    std::string list;
    for (const auto& module : missing) list += (list.empty() ? "" : ", ") + module;
    throw InputError("the module path's modules require modules that are on neither the module path nor the JDK: " +
                     list);
  }
  // Once one automatic module is resolved, the JVM resolves them all; each
  // reads every module, so its classes say what it needs.
  if (automatic) {
    std::vector<fs::path> jars;
    for (const auto& module : modules) {
      // A jar shadowed by an earlier one of the same name is left out, since the JVM does not load
      // it.
      if (!module.descriptor && byName.at(module.name) == &module) jars.push_back(module.location);
    }
    const auto named = modulesOfNamedClasses(jars, feature, jdk);
    needed.insert(named.modules.begin(), named.modules.end());
  }
  return needed;
}

}  // namespace make_bundle
