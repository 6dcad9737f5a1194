#pragma once

#include "launcher_fixture.hpp"

namespace e2e {

// Real Java programs started by the launcher on the machine's JDK 17, carried
// in the bundle as Contents/PlugIns/jdk; the probe application reports what
// the JVM received.
class JavaApp : public LauncherTest {
 protected:
  JavaApp() {
    fs::create_directories(bundle.path() / "Contents/PlugIns/jdk/Contents");
    fs::create_directory_symlink(jdkHome(), bundle.path() / "Contents/PlugIns/jdk/Contents/Home");
    fs::create_directories(java());
    bundle.set("JVMRuntime", PlistValue::str("jdk")).set("JVMMainClassName", PlistValue::str("probe.Probe"));
  }

  [[nodiscard]] fs::path java() const { return bundle.path() / "Contents/Java"; }
  void addJar(const std::string& fixture, const fs::path& target) {
    fs::create_directories(target.parent_path());
    fs::copy_file(javaFixture(fixture), target);
  }
  std::string path(const std::string& relative) const { return (bundle.path() / relative).string(); }
};

}  // namespace e2e
