#pragma once

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "launcher_fixture.hpp"

namespace e2e {

// Input at the extremes of what the system allows, launched on the recording
// stub runtime: each ends with its defined outcome, in bounded time.
class HostileCase : public LauncherTest {
 protected:
  HostileCase() {
    bundle.set("JVMRuntime", PlistValue::str("rt"));
    bundle.addStubRuntime("rt", "Contents/Home/lib");
  }

  RunResult launchRecorded(std::vector<std::string> arguments, RunOptions options = {}) {
    options.env["STUB_JLI_RECORD"] = record().string();
    return launch(std::move(arguments), options);
  }

  [[nodiscard]] fs::path record() const { return temp.path() / "jli.record"; }

  // A recorded launch on a display that takes the connection and never
  // answers; it must end within 10 s.
  RunResult launchOnSilentDisplay() {
    const SilentDisplay display;
    RunOptions options;
    options.env["DISPLAY"] = display.name();
    options.timeoutSeconds = 30;
    const auto started = std::chrono::steady_clock::now();
    auto result = launchRecorded({}, options);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    return result;
  }

  // The launch vector of the one recorded call.
  [[nodiscard]] std::vector<std::string> launchVector() const {
    const auto calls = readStubCalls(record());
    return calls.size() == 1 ? calls.front().argv : std::vector<std::string>{};
  }

  // The value of the -Djava.class.path option of the launch vector.
  [[nodiscard]] std::string recordedClassPath() const {
    for (const auto& entry : launchVector()) {
      if (entry.starts_with("-Djava.class.path=")) return entry.substr(18);
    }
    return "(none)";
  }

  // A java_home search: no runtime in the bundle, a version to look for.
  void searchInstalledJava(const std::string& locator) {
    bundle.remove("JVMRuntime").set("JVMVersion", PlistValue::str("11")).writeInfo();
    bundle.writeFile("Contents/MacOS/java_home", locator, true);
  }

  // Every regular file under a folder with its bytes.
  static std::map<fs::path, std::string> snapshot(const fs::path& folder) {
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) files[entry.path()] = readFile(entry.path());
    }
    return files;
  }
};

}  // namespace e2e
