/*
 * Gives a bundle its Java runtime, either copied from an installed one or linked by jlink from a
 * JDK's modules. The module names modulesNeeded parses from jdeps are in the form linkRuntime
 * hands to jlink. Both tools run through runJdkTool, which turns a missing program, a failed start
 * or a nonzero exit status into an InputError.
 */
#include "runtime_image.hpp"

#include <array>
#include <chrono>
#include <system_error>

#include "platform/exception.hpp"
#include "platform/process.hpp"
#include "tool_error.hpp"
#include "write_file.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// The folders of an installed runtime the launcher takes libjli.so from.
constexpr std::array<const char*, 4> kLibraryFolders = {"jre/lib/jli", "jre/lib", "lib/jli", "lib"};

// jlink writes a whole runtime; a loaded machine may take minutes.
constexpr platform::ProcessLimits kToolLimits{.total = std::chrono::minutes(10)};

// The separator goes in only once text holds something, so {"java.base", "java.sql"} with ','
// gives "java.base,java.sql" and an empty list gives "".
std::string joined(const std::vector<std::string>& items, char separator) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : std::string(1, separator)) + item;
  return text;
}

std::string pathList(const std::vector<fs::path>& paths) {
  std::vector<std::string> texts;
  texts.reserve(paths.size());
  for (const auto& path : paths) texts.push_back(path.string());
  return joined(texts, ':');
}

// The tool's standard output; a failure ends the run with its own words.
std::string runJdkTool(const fs::path& jdk, const std::string& tool, const std::vector<std::string>& arguments) {
  const fs::path program = jdk / "bin" / tool;
  // Checked before the start, so that a plain runtime given as a JDK is named as the cause.
  if (!fs::is_regular_file(program)) throw InputError(jdk.string() + " is not a JDK: it has no bin/" + tool);
  try {
    const auto output = platform::runProcess(program.string(), arguments, kToolLimits);
    if (output.exitStatus != 0) {
      // Both streams go into the message, as a tool may explain its failure on either.
      throw InputError(tool + " failed: " + output.standardError + output.standardOutput);
    }
    return output.standardOutput;
  } catch (const platform::Exception& e) {
    throw InputError(tool + " failed: " + e.reason());
  }
}

}  // namespace

fs::path runtimeHome(const fs::path& contents) { return contents / "PlugIns" / kRuntimeName / "Contents/Home"; }

void requireJavaLauncherLibrary(const fs::path& runtime) {
  for (const char* folder : kLibraryFolders) {
    // is_regular_file follows links, so a link to the library counts too.
    if (fs::is_regular_file(runtime / folder / "libjli.so")) return;
  }
  throw InputError(runtime.string() + " is not a Java runtime: it has no lib/libjli.so");
}

void copyRuntime(const fs::path& runtime, const fs::path& home) {
  std::error_code error;
  fs::create_directories(home, error);
  // A folder comes before its contents, so its copy exists when they are written. Links to folders
  // are entered, which makes them real folders in the copy.
  for (fs::recursive_directory_iterator entry(runtime, fs::directory_options::follow_directory_symlink, error), end;
       !error && entry != end; entry.increment(error)) {
    // Worked out from the path's text alone, so what lies below a linked folder keeps the link's
    // name: lib/a/b in the runtime lands at lib/a/b in home, wherever a leads.
    const fs::path target = home / entry->path().lexically_relative(runtime);
    // A link to nothing, such as the sources of a JDK installed without
    // them, has nothing to copy.
    if (entry->is_directory(error)) {
      fs::create_directories(target, error);
    } else if (fs::exists(entry->path(), error)) {
      copyFile(entry->path(), target, error);
    }
  }
  if (error) throw InputError("cannot copy the runtime " + runtime.string() + ": " + error.message());
}

std::vector<std::string> modulesNeeded(const fs::path& jdk, const std::vector<fs::path>& jars,
                                       const std::vector<fs::path>& modulePath) {
  // Classes that jdeps cannot find, such as optional dependencies, do not stop it, and a
  // multi-release jar is read by its base version.
  std::vector<std::string> arguments{"--print-module-deps", "--ignore-missing-deps", "--multi-release", "base"};
  if (!modulePath.empty()) arguments.insert(arguments.end(), {"--module-path", pathList(modulePath)});
  for (const auto& jar : jars) arguments.push_back(jar.string());
  std::string output = runJdkTool(jdk, "jdeps", arguments);
  std::vector<std::string> modules;
  std::string module;
  // A name ends at a comma or a line end, and empty names are dropped: "java.base,java.sql\n"
  // gives two modules.
  for (const char c : output) {
    if (c == ',' || c == '\n') {
      if (!module.empty()) modules.push_back(module);
      module.clear();
    } else if (c != ' ' && c != '\r') {
      module += c;
    }
  }
  if (!module.empty()) modules.push_back(module);
  // --add-modules needs at least one name, and every image holds java.base.
  if (modules.empty()) modules.emplace_back("java.base");
  return modules;
}

void linkRuntime(const fs::path& jdk, const std::vector<std::string>& modules, const fs::path& home) {
  std::error_code error;
  // Only the parent is made, because jlink refuses an output folder that exists already.
  fs::create_directories(home.parent_path(), error);
  if (error) throw InputError("cannot write " + home.parent_path().string() + ": " + error.message());
  runJdkTool(jdk, "jlink",
             {"--module-path", (jdk / "jmods").string(), "--add-modules", joined(modules, ','), "--output",
              home.string(), "--strip-debug", "--no-header-files", "--no-man-pages"});
}

}  // namespace make_bundle
