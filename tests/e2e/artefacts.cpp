/*
 * Turns paths that the build sets as macros into functions, and makes the folders for JDK scans
 * and test output when asked.
 */
#include "artefacts.hpp"

namespace e2e {

namespace fs = std::filesystem;

fs::path launcherBinary() { return LAUNCHER_BINARY; }
fs::path javaHomeBinary() { return JAVA_HOME_BINARY; }
fs::path stubJliLibrary() { return STUB_JLI_LIBRARY; }
fs::path javaFixture(const std::string& name) { return fs::path(JAVA_FIXTURES_DIRECTORY) / name; }
fs::path jdkHome() { return JDK_HOME; }

fs::path scannedJdks(const fs::path& folder) {
  const fs::path jdks = folder / "jvm";
  fs::create_directories(jdks);
  // Throws if the link is already there, so call this once for each folder.
  fs::create_directory_symlink(jdkHome(), jdks / jdkHome().filename());
  return jdks;
}
fs::path outputDirectory() {
  fs::create_directories(E2E_OUTPUT_DIRECTORY);
  return E2E_OUTPUT_DIRECTORY;
}

}  // namespace e2e
