#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <utility>

#include "launcher_fixture.hpp"

namespace e2e {
namespace {

// The machine's own JDK 17, found by the shipped java_home.
class SystemJdk : public LauncherTest {
 protected:
  SystemJdk() {
    scannedJdks(temp.path());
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
                              jdkHome().string() +
                              "/lib/libjli.so'\n"
                              "Launchpath: " +
                              jdkHome().string() + "/lib/libjli.so\n"),
              std::string::npos)
        << version << "\n"
        << result.out;
    EXPECT_EQ(probeProperty(result.out, "java.home"), jdkHome().string()) << version;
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

// Beside the real JDK 17, stand-in JDKs 21 and 25 whose libjli is the
// recording stub, found by the shipped java_home from their release files.
class SystemJdkWithNewer : public SystemJdk {
 protected:
  SystemJdkWithNewer() {
    for (const auto& [folder, version] : {std::pair{"jdk-21.0.2", "21.0.2"}, std::pair{"jdk-25", "25.0.1"}}) {
      const fs::path home = temp.path() / "jvm" / folder;
      fs::create_directories(home / "bin");
      fs::create_directories(home / "lib");
      std::ofstream(home / "release") << "JAVA_VERSION=\"" << version << "\"\n";
      std::ofstream(home / "bin/java") << "#!/bin/sh\nexit 1\n";
      fs::permissions(home / "bin/java", fs::perms(0755));
      fs::copy_file(stubJliLibrary(), home / "lib/libjli.so");
    }
  }

  [[nodiscard]] std::string launchpath(const std::string& home) const {
    return "Launchpath: " + (home.starts_with("/") ? home : (fs::canonical(temp.path()) / "jvm" / home).string()) +
           "/lib/libjli.so\n";
  }
};

TEST_F(SystemJdkWithNewer, MaximumVersionPicksTheNewestJdkNotAboveIt) {
  // The launcher reads a JDK's version after the first "-" of its path.
  ASSERT_EQ(fs::canonical(temp.path()).string().find('-'), std::string::npos) << temp.path();
  const struct {
    std::optional<std::string> maximum;
    bool jdkPreferred;
    std::string chosen;
  } cases[] = {
      {std::nullopt, false, "jdk-25"},  {"25", false, "jdk-25"},    {"24", false, "jdk-21.0.2"},
      {"21.0.1", false, "jdk-21.0.2"},  {"21", true, "jdk-21.0.2"}, {"20", false, jdkHome().string()},
      {"17", true, jdkHome().string()},
  };
  for (const auto& c : cases) {
    bundle.set("JVMVersion", PlistValue::str("17")).set("JDKPreferred", PlistValue::boolean(c.jdkPreferred));
    if (c.maximum) {
      bundle.set("JVMMaximumVersion", PlistValue::str(*c.maximum));
    } else {
      bundle.remove("JVMMaximumVersion");
    }
    bundle.writeInfo();
    const auto result = launchWithScan();
    const std::string what = c.maximum.value_or("no maximum") + (c.jdkPreferred ? ", JDK preferred" : "");
    EXPECT_EQ(result.status, 0) << what << result.err;
    EXPECT_NE(result.out.find(launchpath(c.chosen)), std::string::npos) << what << "\n" << result.out;
  }
}

TEST_F(SystemJdkWithNewer, NothingInTheRangeNamesTheRange) {
  bundle.set("JVMVersion", PlistValue::str("22")).set("JVMMaximumVersion", PlistValue::str("24")).writeInfo();
  bundle.writeFile("Contents/Resources/en.lproj/Localizable.strings",
                   "\"JRExLoadFullError\" = \"Java %d is needed.\";\n"
                   "\"JRExyLoadFullError\" = \"Java %d to %d is needed.\";\n");
  const auto result = launchWithScan();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Java 22 to 24 is needed.\n");
}

TEST_F(SystemJdk, BundledRuntimeLinkedToTheJdkLoadsIt) {
  fs::create_directories(bundle.path() / "Contents/PlugIns/jdk17/Contents");
  fs::create_directory_symlink(jdkHome(), bundle.path() / "Contents/PlugIns/jdk17/Contents/Home");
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
