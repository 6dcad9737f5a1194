#pragma once

#include <filesystem>
#include <string>

namespace e2e {

// Built artefacts, from the build system.
std::filesystem::path launcherBinary();
std::filesystem::path javaHomeBinary();
std::filesystem::path stubJliLibrary();
std::filesystem::path outputDirectory();                     // where tests keep screenshots and logs
std::filesystem::path javaFixture(const std::string& name);  // probe.jar, deploy.jar, ...
std::filesystem::path jdkHome();                             // the machine's JDK 17

// Makes folder/jvm, where a bundle's java_home, told to scan it
// (JAVA_HOME_SCAN_DIRS), finds the machine's JDK 17; returns folder/jvm.
std::filesystem::path scannedJdks(const std::filesystem::path& folder);

}  // namespace e2e
