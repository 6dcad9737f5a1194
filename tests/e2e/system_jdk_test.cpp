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
  // A plain "11" is met by JDK 17 just as "1.8+" is, so it acts as a lower bound.
  for (const char* version : {"1.8+", "11", "17"}) {
    bundle.set("JVMVersion", PlistValue::str(version)).writeInfo();
    const auto result = launchWithScan();
    EXPECT_EQ(result.status, 0) << version << result.err;
    // One string across three lines: they must follow one another directly, from the verdict to
    // the path that is loaded.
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
  // The launcher puts the number from JVMVersion in place of %d. The text is the test's own, so
  // the exact match shows that it came from the bundle.
  bundle.writeFile("Contents/Resources/en.lproj/Localizable.strings",
                   "\"JRExLoadFullError\" = \"Java %d is needed.\";\n");
  const auto result = launchWithScan();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Java 99 is needed.\n");
}

// The machine's JDK 17 as SDKMAN keeps a JDK, in a folder of its own whose
// entries link to the real one's: its name, 17.0.15-tem, holds no version
// after its "-" and the test's folder may hold a "-" of its own. Needing 17,
// the shipped java_home finds it and the JVM starts; needing 21, a locator
// that prints it anyway is turned away.
TEST_F(SystemJdk, SdkmanStyleHomeIsJudgedByItsReleaseFile) {
  const fs::path candidates = fs::canonical(home()) / ".sdkman/candidates/java";
  const fs::path sdkmanHome = candidates / "17.0.15-tem";
  fs::create_directories(sdkmanHome);
  // Linking the entries, not the folder, keeps 17.0.15-tem a real folder: one link for the whole
  // would resolve to the installed JDK's own name. The release file comes along as one of the
  // entries.
  for (const auto& entry : fs::directory_iterator(jdkHome())) {
    fs::create_symlink(entry.path(), sdkmanHome / entry.path().filename());
  }
  const std::string library = (sdkmanHome / "lib/libjli.so").string();
  const struct {
    const char* jvmVersion;
    bool shippedLocator;
    std::string logged;
    int status;
  } cases[] = {
      {"17", true,
       "Looks like major version 17\nJDK version qualifies\nJava Runtime Dylib Path: '" + library +
           "'\nLaunchpath: " + library + "\n",
       0},
      {"21", false, "Looks like major version 17\nNo matching JDK found.\nNo matching JRE or JDK found.\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.jvmVersion);
    bundle.set("JVMVersion", PlistValue::str(c.jvmVersion)).writeInfo();
    if (c.shippedLocator) {
      bundle.addJavaHome();
    } else {
      useJavaHomeScript(sdkmanHome.string() + "/\n");
    }
    RunOptions options;
    options.env["JAVA_HOME_SCAN_DIRS"] = candidates.string();
    const auto result = launch({"--verbose"}, options);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.out.find(c.logged), std::string::npos) << result.out;
    // The probe reports its entry only when the JVM runs its main, so the home that is turned down
    // must leave none.
    EXPECT_EQ(probeValues(result.out, "entry"),
              c.status == 0 ? std::vector<std::string>{"main"} : std::vector<std::string>{});
  }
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
      // An executable that fails at once: asking it for a version gives nothing, which leaves the
      // release file to tell it.
      std::ofstream(home / "bin/java") << "#!/bin/sh\nexit 1\n";
      fs::permissions(home / "bin/java", fs::perms(0755));
      fs::copy_file(stubJliLibrary(), home / "lib/libjli.so");
    }
  }

  // A full path, such as jdkHome(), is used as it is; a bare name such as "jdk-25" is looked up in
  // the jvm folder of the test's resolved temporary folder.
  [[nodiscard]] std::string launchpath(const std::string& home) const {
    return "Launchpath: " + (home.starts_with("/") ? home : (fs::canonical(temp.path()) / "jvm" / home).string()) +
           "/lib/libjli.so\n";
  }
};

TEST_F(SystemJdkWithNewer, MaximumVersionPicksTheNewestJdkNotAboveIt) {
  // Only the major version of the maximum counts: 25 admits 25.0.1, and 21.0.1 still admits
  // 21.0.2. With 24 the choice falls to 21.0.2, and with 20 to the real JDK 17.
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
      // The cases share one bundle, so a maximum left from an earlier one would still apply.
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
  // 21.0.2 lies below the range and 25.0.1 above it, so no JDK fits.
  bundle.set("JVMVersion", PlistValue::str("22")).set("JVMMaximumVersion", PlistValue::str("24")).writeInfo();
  // Both texts are given and differ, so the output shows that a maximum selects the second one,
  // filled with both numbers.
  bundle.writeFile("Contents/Resources/en.lproj/Localizable.strings",
                   "\"JRExLoadFullError\" = \"Java %d is needed.\";\n"
                   "\"JRExyLoadFullError\" = \"Java %d to %d is needed.\";\n");
  const auto result = launchWithScan();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Java 22 to 24 is needed.\n");
}

TEST_F(SystemJdk, BundledRuntimeLinkedToTheJdkLoadsIt) {
  fs::create_directories(bundle.path() / "Contents/PlugIns/jdk17/Contents");
  // The path expected in the log keeps the bundle's own folder: this link to the installed JDK is
  // not resolved in it.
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
