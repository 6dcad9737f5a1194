/*
 * Builds the bundle's own Java runtime and checks that the application's main class loads on it.
 * Module names from several sources gather in one set: jdeps, the class names in the code, the
 * module path, the JVM options and the explicit list. The image is linked from that set, and a dry
 * run of its java follows. One source can find what another misses, so the sources add up and none
 * removes a name. A failed dry run is traced back to a missing module where the JVM's output
 * allows.
 */
#include "runtime/linked_runtime.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>

#include "bundle_layout.hpp"
#include "model/tool_error.hpp"
#include "platform/exception.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "runtime/module_evidence.hpp"
#include "runtime/runtime_image.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

constexpr platform::ProcessLimits kDryRunLimits{.total = std::chrono::minutes(2)};

// Checked before other work, so that a plain runtime given as the JDK is named as the cause,
// instead of a tool failing to start later.
void requireJdkTools(const fs::path& jdk) {
  for (const char* tool : {"jlink", "jdeps", "jimage"}) {
    if (!fs::is_regular_file(jdk / "bin" / tool)) {
      throw InputError(jdk.string() + " is not a JDK: it has no bin/" + tool);
    }
  }
}

std::string firstLine(std::string_view text) { return std::string(text.substr(0, text.find('\n'))); }

// The modules the image holds, from its release file.
std::set<std::string> imageModules(const fs::path& home) {
  // MODULES="java.base java.sql" gives two names: the space ends the first, the closing quote the
  // second. Without a release file the set stays empty.
  std::set<std::string> modules;
  std::ifstream release(home / "release");
  for (std::string line; std::getline(release, line);) {
    constexpr std::string_view kKey = "MODULES=\"";
    if (!line.starts_with(kKey)) continue;
    std::string module;
    for (const char c : std::string_view(line).substr(kKey.size())) {
      if (c == ' ' || c == '"') {
        if (!module.empty()) modules.insert(module);
        module.clear();
      } else {
        module += c;
      }
    }
  }
  return modules;
}

// The word after each occurrence of marker in text.
std::vector<std::string> wordsAfter(std::string_view text, std::string_view marker) {
  std::vector<std::string> words;
  for (auto at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1)) {
    const auto start = at + marker.size();
    // A word may also end with the text itself, in which case find_first_of gives npos and substr
    // takes the rest.
    const auto end = text.find_first_of(" \n\r\t,", start);
    words.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  }
  return words;
}

// Why the runtime did not start, in the JVM's own first words when no
// missing module explains it.
[[noreturn]] void reportFailedStart(const std::string& output, const JdkClasses& jdk, const fs::path& home) {
  const auto linked = imageModules(home);
  // Advising --add-modules helps just for a module the JDK has and the image does not, so other
  // names fall through to the next explanation.
  const auto lacking = [&](const std::string& module) { return jdk.hasModule(module) && !linked.contains(module); };
  for (const auto& module : wordsAfter(output, "FindException: Module ")) {
    if (lacking(module)) {
      throw InputError("the runtime image lacks the module " + module +
                       ", which the application needs; add it with --add-modules " + module);
    }
  }
  for (const char* marker : {"ClassNotFoundException: ", "NoClassDefFoundError: "}) {
    for (const auto& name : wordsAfter(output, marker)) {
      // ClassNotFoundException writes java.sql.Driver and NoClassDefFoundError java/sql/Driver;
      // moduleOf takes both forms, and the message shows dots.
      const auto* module = jdk.moduleOf(name);
      if (module != nullptr && lacking(*module)) {
        std::string className = name;
        std::replace(className.begin(), className.end(), '/', '.');
        throw InputError("the runtime image lacks the module " + *module + ", which the application needs for " +
                         className + "; add it with --add-modules " + *module);
      }
    }
  }
  std::string_view rest = output;
  while (!rest.empty()) {
    const std::string line = firstLine(rest);
    // The newline goes with the line; min covers a last line without one, where size + 1 would run
    // past the end.
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    // Warnings, the JVM's note of options picked up from the environment and its bracketed log
    // lines can come before the real error and do not explain it.
    if (line.empty() || line.starts_with("WARNING:") || line.starts_with("Picked up ") || line.starts_with("[")) {
      continue;
    }
    throw InputError("the application does not start on the runtime image: " + line);
  }
  throw InputError("the application does not start on the runtime image");
}

// The bundle's text as the launcher makes it: $USER_HOME is the user's
// home, $APP_ROOT the bundle, $JVM_RUNTIME the runtime's home.
std::string expanded(const std::string& text, const fs::path& bundle, const fs::path& home) {
  const std::string withHome = platform::replaceAll(text, "$USER_HOME", platform::homeDirectory());
  return platform::replaceAll(platform::replaceAll(withHome, "$APP_ROOT", bundle.string()), "$JVM_RUNTIME",
                              home.string());
}

// How many unreadable files a warning names before it counts the rest.
constexpr std::size_t kNamedFiles = 5;

void warnOfUnreadable(const std::vector<std::string>& unreadable) {
  for (std::size_t i = 0; i < unreadable.size() && i < kNamedFiles; ++i) {
    std::fprintf(stderr, "make-bundle: warning: %s; its classes add no modules to the runtime image\n",
                 firstLine(unreadable[i]).c_str());
  }
  // Seven unreadable files give five warnings and then "and 2 more".
  if (unreadable.size() > kNamedFiles) {
    std::fprintf(stderr, "make-bundle: warning: and %zu more files that cannot be read\n",
                 unreadable.size() - kNamedFiles);
  }
}

// Loads the main class on the image as the bundle will, without running it.
void checkImageStarts(const LinkedApplication& application, const fs::path& bundle, const fs::path& home,
                      const JdkClasses& jdk) {
  // The lambda hides the function of the same name, hence the qualified call inside it.
  const auto expanded = [&](const std::string& text) { return make_bundle::expanded(text, bundle, home); };
  std::vector<std::string> arguments;
  for (const auto& option : application.jvmOptions) {
    // The check shows nothing on the display the tool runs on.
    if (!option.starts_with("-splash:")) arguments.push_back(expanded(option));
  }
  // Must come before the main class, as java hands what follows that to the application.
  arguments.emplace_back("--dry-run");
  if (application.modular) {
    arguments.insert(arguments.end(), {"--module", application.mainTarget});
  } else {
    std::string classPath;
    for (const auto& entry : application.classPath) classPath += (classPath.empty() ? "" : ":") + expanded(entry);
    arguments.insert(arguments.end(), {"-cp", classPath, application.mainTarget});
  }
  platform::ProcessOutput output;
  try {
    output = platform::runProcess((home / "bin/java").string(), arguments, kDryRunLimits);
  } catch (const platform::Exception& e) {
    throw InputError("cannot start the runtime image: " + e.reason());
  }
  // Standard error goes first, since the JVM reports a failed start there and the first telling
  // line is the one quoted.
  if (output.exitStatus != 0) reportFailedStart(output.standardError + output.standardOutput, jdk, home);
}

}  // namespace

void makeLinkedRuntime(const LinkedApplication& application, const fs::path& bundle, const fs::path& home) {
  requireJdkTools(application.jdk);
  const auto feature = featureRelease(application.jdk);
  const JdkClasses jdk = JdkClasses::read(application.jdk);
  std::set<std::string> modules(application.addModules.begin(), application.addModules.end());
  try {
    const auto found = modulesNeeded(application.jdk, application.jars,
                                     application.modular ? application.jars : std::vector<fs::path>{}, feature);
    modules.insert(found.begin(), found.end());
  } catch (const InputError& e) {
    // The classes the jars name stand in for what jdeps would have found.
    std::fprintf(stderr, "make-bundle: %s\nmake-bundle: the runtime's modules are those of the classes the jars name\n",
                 firstLine(e.what()).c_str());
  }
  // Every jar and class of the bundle, not only the class path's: an
  // application loads its plug-ins itself. And those it needs outside it.
  auto code = codeFiles(bundle / bundle_layout::kJavaFolder);
  for (const auto& outside : application.outside) {
    std::error_code error;
    if (!fs::is_directory(outside, error)) {
      code.push_back(outside);
      continue;
    }
    const auto inFolder = codeFiles(outside);
    code.insert(code.end(), inFolder.begin(), inFolder.end());
  }
  const auto named = modulesOfNamedClasses(code, feature.value_or(0), jdk);
  warnOfUnreadable(named.unreadable);
  modules.insert(named.modules.begin(), named.modules.end());
  std::vector<std::string> options;
  // The module path is read from disk here, so $APP_ROOT must already become the folder where the
  // bundle is being made.
  for (const auto& option : application.jvmOptions) options.push_back(expanded(option, bundle, home));
  // app.main/com.app.Main gives app.main; without a slash, find gives npos and the whole target is
  // the module.
  const auto mainModule = application.modular
                              ? std::optional(application.mainTarget.substr(0, application.mainTarget.find('/')))
                              : std::nullopt;
  const auto required = modulesOfModulePath(options, mainModule, feature.value_or(0), jdk);
  modules.insert(required.begin(), required.end());
  // Unexpanded options serve here, as this search takes module and class names from them and opens
  // no file.
  const auto optioned = modulesOfOptions(application.jvmOptions, jdk);
  modules.insert(optioned.begin(), optioned.end());
  // Added outright, so that the image has the module Java cannot start without even where no
  // source named it.
  modules.insert("java.base");
  linkRuntime(application.jdk, std::vector<std::string>(modules.begin(), modules.end()), home);
  // Must follow linkRuntime, as it runs the java in home.
  checkImageStarts(application, bundle, home, jdk);
}

}  // namespace make_bundle
