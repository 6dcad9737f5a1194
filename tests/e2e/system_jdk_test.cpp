#include <gtest/gtest.h>

#include "launcher_fixture.hpp"

namespace e2e {
namespace {

constexpr const char* kSystemJdk = "/usr/lib/jvm/java-17-openjdk-amd64";

// The machine's own JDK 17, found by the shipped java_home.
class SystemJdk : public LauncherTest {
 protected:
  SystemJdk() {
    fs::create_directories(temp.path() / "jvm");
    fs::create_directory_symlink(kSystemJdk, temp.path() / "jvm/java-17-openjdk-amd64");
    bundle.addJavaHome();
    bundle.set("JVMMainClassName", PlistValue::str("probe.Probe"));
    fs::copy_file(javaFixture("probe.jar"), bundle.path() / "Contents/Java/probe.jar");
  }
  RunResult launchWithScan() {
    RunOptions options;
    options.env["JAVA_HOME_SCAN_DIRS"] = (temp.path() / "jvm").string();
    return launch({"--verbose"}, options);
  }
};

TEST_F(SystemJdk, LoadsTheInstalledJdkForEveryCompatibleVersion) {
  for (const char* version : {"1.8+", "11", "17"}) {
    bundle.set("JVMVersion", PlistValue::str(version)).writeInfo();
    const auto result = launchWithScan();
    EXPECT_EQ(result.status, 0) << version << result.err;
    EXPECT_NE(result.out.find("JDK version qualifies\n"
                              "Java Runtime Dylib Path: '" +
                              std::string(kSystemJdk) +
                              "/lib/libjli.so'\n"
                              "Launchpath: " +
                              std::string(kSystemJdk) + "/lib/libjli.so\n"),
              std::string::npos)
        << version << "\n"
        << result.out;
    EXPECT_EQ(probeProperty(result.out, "java.home"), kSystemJdk) << version;
  }
}

TEST_F(SystemJdk, TooNewVersionFailsWithTheRequiredVersion) {
  bundle.set("JVMVersion", PlistValue::str("99")).writeInfo();
  bundle.writeFile("Contents/Resources/en.lproj/Localizable.strings",
                   "\"JRExLoadFullError\" = \"Java %d is needed.\";\n");
  const auto result = launchWithScan();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Java 99 is needed.\n");
}

TEST_F(SystemJdk, BundledRuntimeLinkedToTheJdkLoadsIt) {
  fs::create_directories(bundle.path() / "Contents/PlugIns/jdk17/Contents");
  fs::create_directory_symlink(kSystemJdk, bundle.path() / "Contents/PlugIns/jdk17/Contents/Home");
  bundle.set("JVMRuntime", PlistValue::str("jdk17")).writeInfo();
  const auto result = launch();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Launchpath: " + bundle.path().string() +
                            "/Contents/PlugIns/jdk17/Contents/Home/lib/libjli.so\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(probeValues(result.out, "entry"), std::vector<std::string>{"main"});
}

}  // namespace
}  // namespace e2e
