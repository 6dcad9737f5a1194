#include "runtime/runtime_image.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <string_view>
#include <system_error>

#include "bundle_layout.hpp"
#include "files/copy_tree.hpp"
#include "model/tool_error.hpp"
#include "platform/exception.hpp"
#include "platform/process.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// The folders of an installed runtime the launcher takes libjli.so from.
constexpr std::array<const char*, 4> kLibraryFolders = {"jre/lib/jli", "jre/lib", "lib/jli", "lib"};

// jlink writes a whole runtime; a loaded machine may take minutes.
constexpr platform::ProcessLimits kToolLimits{.total = std::chrono::minutes(10)};

// The first jlink with the plug-in that makes the image's class-data archive.
constexpr int kFirstArchivingJlink = 17;
// The first jlink whose --compress takes only zip levels.
constexpr int kFirstZipOnlyJlink = 21;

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
  if (!fs::is_regular_file(program)) throw InputError(jdk.string() + " is not a JDK: it has no bin/" + tool);
  try {
    const auto output = platform::runProcess(program.string(), arguments, kToolLimits);
    if (output.exitStatus != 0) {
      throw InputError(tool + " failed: " + output.standardError + output.standardOutput);
    }
    return output.standardOutput;
  } catch (const platform::Exception& e) {
    throw InputError(tool + " failed: " + e.reason());
  }
}

}  // namespace

fs::path runtimeHome(const fs::path& bundle) {
  return bundle / bundle_layout::kPlugInsFolder / bundle_layout::kRuntimeName / bundle_layout::kRuntimeHome;
}

void requireJavaLauncherLibrary(const fs::path& runtime) {
  for (const char* folder : kLibraryFolders) {
    if (fs::is_regular_file(runtime / folder / "libjli.so")) return;
  }
  throw InputError(runtime.string() + " is not a Java runtime: it has no lib/libjli.so");
}

void copyRuntime(const fs::path& runtime, const fs::path& home) { copyFolder(runtime, home, "the runtime"); }

std::optional<int> featureRelease(const fs::path& jdk) {
  std::ifstream release(jdk / "release");
  for (std::string line; std::getline(release, line);) {
    constexpr std::string_view kKey = "JAVA_VERSION=\"";
    if (!line.starts_with(kKey)) continue;
    int feature = 0;
    for (std::size_t at = kKey.size(); at < line.size() && line[at] >= '0' && line[at] <= '9' && feature < 1000; ++at) {
      feature = feature * 10 + (line[at] - '0');
    }
    // 1.8 and older have no modules to link.
    if (feature >= 9) return feature;
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<std::string> modulesNeeded(const fs::path& jdk, const std::vector<fs::path>& jars,
                                       const std::vector<fs::path>& modulePath, std::optional<int> feature) {
  std::vector<std::string> arguments{"--print-module-deps", "--ignore-missing-deps", "--multi-release",
                                     feature ? std::to_string(*feature) : "base"};
  if (!modulePath.empty()) arguments.insert(arguments.end(), {"--module-path", pathList(modulePath)});
  for (const auto& jar : jars) arguments.push_back(jar.string());
  std::string output = runJdkTool(jdk, "jdeps", arguments);
  std::vector<std::string> modules;
  std::string module;
  for (const char c : output) {
    if (c == ',' || c == '\n') {
      if (!module.empty()) modules.push_back(module);
      module.clear();
    } else if (c != ' ' && c != '\r') {
      module += c;
    }
  }
  if (!module.empty()) modules.push_back(module);
  if (modules.empty()) modules.emplace_back("java.base");
  return modules;
}

void linkRuntime(const fs::path& jdk, const std::vector<std::string>& modules, const fs::path& home) {
  std::error_code error;
  fs::create_directories(home.parent_path(), error);
  if (error) throw InputError("cannot write " + home.parent_path().string() + ": " + error.message());
  // jlink keeps its working copies (of libjvm.so while stripping it, some
  // 50 MB) in the JVM's temporary folder, /tmp whatever TMPDIR says, and a
  // jlink killed with the tool leaves them there. Inside the staging folder
  // they go with it.
  const fs::path scratch = home.parent_path() / (home.filename().string() + ".jlink");
  fs::create_directory(scratch, error);
  if (error) throw InputError("cannot write " + scratch.string() + ": " + error.message());
  // No zip compression: an image that unpacks its classes starts slower,
  // and a package's compression does better on the plain image. Sharing
  // the class files' strings (--compress=1, gone from jlink 21) costs nothing
  // at start and makes the image a third smaller. An image without a
  // class-data archive starts slower than the JDK it came from, and the
  // bundle's own archive needs it as its base.
  std::vector<std::string> arguments{"-J-Djava.io.tmpdir=" + scratch.string(),
                                     "--module-path",
                                     (jdk / "jmods").string(),
                                     "--add-modules",
                                     joined(modules, ','),
                                     "--output",
                                     home.string(),
                                     "--strip-debug",
                                     "--no-header-files",
                                     "--no-man-pages"};
  const int release = featureRelease(jdk).value_or(0);
  if (release < kFirstZipOnlyJlink) arguments.emplace_back("--compress=1");
  if (release >= kFirstArchivingJlink) arguments.emplace_back("--generate-cds-archive");
  try {
    runJdkTool(jdk, "jlink", arguments);
  } catch (...) {
    fs::remove_all(scratch, error);
    throw;
  }
  fs::remove_all(scratch, error);
  if (error) throw InputError("cannot remove " + scratch.string() + ": " + error.message());
  // The archive for heaps past 32 GB, which start without compressed
  // pointers: 10 MB for a case a desktop application does not meet, and
  // then the JVM merely starts without an archive.
  fs::remove(home / "lib/server/classes_nocoops.jsa", error);
}

}  // namespace make_bundle
