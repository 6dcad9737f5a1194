#include "runtime/jdk_choice.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

#include "files/program_path.hpp"
#include "jvm_catalog.hpp"
#include "model/tool_error.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

bool hasJlink(const fs::path& jdk) {
  std::error_code error;
  return fs::is_regular_file(jdk / "bin/jlink", error);
}

// NOLINTBEGIN(concurrency-mt-unsafe): the environment is read before any thread starts.
std::optional<fs::path> javaHome() {
  const char* home = std::getenv("JAVA_HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return fs::path(home);
}

// javac is in a JDK's bin folder, usually behind links such as Debian's
// alternatives.
std::optional<fs::path> jdkOfJavacOnPath() {
  const auto javac = findOnPath("javac");
  if (!javac) return std::nullopt;
  std::error_code error;
  const fs::path jdk = fs::canonical(*javac, error).parent_path().parent_path();
  if (error || !hasJlink(jdk)) return std::nullopt;
  return jdk;
}

std::optional<fs::path> newestInstalledJdk() {
  const auto folders =
      jvm_catalog::scanFolders(std::getenv("JAVA_HOME_SCAN_DIRS"), std::getenv("HOME"), std::getenv("JAVA_HOME"));
  for (const auto& home : jvm_catalog::findHomes(folders)) {
    if (hasJlink(home.path)) return home.path;
  }
  return std::nullopt;
}
// NOLINTEND(concurrency-mt-unsafe)

}  // namespace

fs::path chooseJdk(const std::optional<fs::path>& given) {
  if (given) return *given;
  if (auto jdk = javaHome()) return *jdk;
  if (auto jdk = jdkOfJavacOnPath()) return *jdk;
  if (auto jdk = newestInstalledJdk()) return *jdk;
  throw UsageError("--jlink found no JDK: give one with --jdk or JAVA_HOME");
}

}  // namespace make_bundle
