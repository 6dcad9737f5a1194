/*
 * Tries the sources of a JDK in turn, and the first that yields a folder ends the search. An
 * explicit folder or JAVA_HOME is returned without a look inside, so a wrong one does not give way
 * to the next source. The two found by searching must hold bin/jlink to count.
 */
#include "runtime/jdk_choice.hpp"

#include <string>
#include <system_error>

#include "files/program_path.hpp"
#include "jvm_catalog.hpp"
#include "model/tool_error.hpp"
#include "platform/environment.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

bool hasJlink(const fs::path& jdk) {
  std::error_code error;
  return fs::is_regular_file(jdk / "bin/jlink", error);
}

std::optional<fs::path> javaHome() {
  const auto home = platform::environmentVariable("JAVA_HOME");
  if (!home || home->empty()) return std::nullopt;
  return fs::path(*home);
}

// javac is in a JDK's bin folder, usually behind links such as Debian's
// alternatives.
std::optional<fs::path> jdkOfJavacOnPath() {
  const auto javac = findOnPath("javac");
  if (!javac) return std::nullopt;
  std::error_code error;
  // /usr/bin/javac linked to /opt/jdk/bin/javac resolves to that file, and two steps up is
  // /opt/jdk. A failed resolution gives an empty path and sets error, tested below.
  const fs::path jdk = fs::canonical(*javac, error).parent_path().parent_path();
  if (error || !hasJlink(jdk)) return std::nullopt;
  return jdk;
}

std::optional<fs::path> newestInstalledJdk() {
  for (const auto& home : jvm_catalog::findHomes(jvm_catalog::environmentScanFolders())) {
    if (hasJlink(home.path)) return home.path;
  }
  return std::nullopt;
}

}  // namespace

fs::path chooseJdk(const std::optional<fs::path>& given) {
  if (given) return *given;
  if (auto jdk = javaHome()) return *jdk;
  if (auto jdk = jdkOfJavacOnPath()) return *jdk;
  if (auto jdk = newestInstalledJdk()) return *jdk;
  throw UsageError("--jlink found no JDK: give one with --jdk or JAVA_HOME");
}

}  // namespace make_bundle
