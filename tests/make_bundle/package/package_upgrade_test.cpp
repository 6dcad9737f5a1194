// Packages upgraded under a user's own settings.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "installed_package.hpp"
#include "tool_support.hpp"

namespace e2e {
namespace {

const fs::path kTool = MAKE_BUNDLE_BINARY;

// A console application in two versions, on the installed JDK: what an
// upgrade keeps and what it replaces.
class PackageUpgrade : public testing::Test {
 protected:
  static constexpr const char* kPackage = "pkgtestprobe";

  // Makes version 1.x of the package; each version has a jar of its own.
  fs::path make(const std::string& version, const fs::path& ownJar) {
    const fs::path folder = temp.path() / ("v" + version);
    fs::create_directories(folder);
    RunOptions options;
    options.env["TMPDIR"] = temp.path().string();
    options.timeoutSeconds = 300;
    options.arguments = {"--quiet",
                         "--main-class",
                         "probe.Probe",
                         "--identifier",
                         "com.moravane.PkgTestProbe",
                         "--jvm-version",
                         "17+",
                         "--app-version",
                         version,
                         "--default-option",
                         "greeting=-Dprobe.greeting=packaged",
                         "--jvm-option",
                         "-Dprobe.release=" + version,
                         "--package",
                         "deb",
                         "--command",
                         kPackage,
                         "--maintainer",
                         kMaintainer,
                         "-o",
                         (folder / "Probe.app").string(),
                         javaFixture("probe.jar").string(),
                         ownJar.string()};
    const auto made = run(kTool, options);
    EXPECT_EQ(made.status, 0) << made.out << made.err;
    return folder / (std::string(kPackage) + "_" + version + "-1_" + architecture() + ".deb");
  }

  static std::string architecture() {
    RunOptions options;
    options.arguments = {"--print-architecture"};
    auto out = run("/usr/bin/dpkg", options).out;
    return out.substr(0, out.find('\n'));
  }

  // The probe's output as the user starts the command.
  [[nodiscard]] RunResult start() const {
    RunOptions options;
    options.env["HOME"] = home().string();
    return run(std::string("/usr/bin/") + kPackage, options);
  }

  [[nodiscard]] fs::path home() const { return temp.path() / "home"; }

  TemporaryFolder temp;
};

TEST_F(PackageUpgrade, KeepsTheUsersOptionsAndReplacesTheBundle) {
  if (const auto reason = cannotInstall(); !reason.empty()) GTEST_SKIP() << reason;
  const fs::path first = make("1.0", javaFixture("jar-writer.jar"));
  ASSERT_FALSE(HasFailure());
  // A console application on the installed Java: a headless one will do.
  EXPECT_NE(debField(first, "Depends").find("openjdk-17-jre-headless | java17-runtime-headless"), std::string::npos)
      << debField(first, "Depends");
  const fs::path java = fs::path("/opt") / kPackage / "Probe.app/Contents/Java";
  std::set<std::string> before;
  {
    const InstalledPackage package(kPackage, first);
    ASSERT_TRUE(package.installed()) << package.log();
    before = package.before();
    fs::create_directories(home());
    const auto packaged = start();
    ASSERT_EQ(packaged.status, 0) << packaged.err;
    EXPECT_EQ(probeProperty(packaged.out, "probe.greeting"), "packaged");

    // The user's own value, as a Java program of theirs stores it.
    RunOptions prefs;
    prefs.env["HOME"] = home().string();
    prefs.arguments = {"-Duser.home=" + home().string(), "-jar", javaFixture("prefs-writer.jar").string(),
                       "com/moravane/PkgTestProbe/JVMOptions", "greeting=-Dprobe.greeting=mine"};
    const auto written = run(jdkHome() / "bin/java", prefs);
    ASSERT_EQ(written.status, 0) << written.err;
    const auto mine = start();
    EXPECT_EQ(probeProperty(mine.out, "probe.greeting"), "mine") << mine.out << mine.err;
    EXPECT_EQ(probeProperty(mine.out, "probe.release"), "1.0");

    // Made while the first is installed: its own earlier package, command
    // and files are no one else's.
    const fs::path second = make("1.1", javaFixture("prefs-writer.jar"));
    ASSERT_FALSE(HasFailure());
    const auto upgraded = asRoot("/usr/bin/dpkg", {"--install", second.string()});
    ASSERT_EQ(upgraded.status, 0) << upgraded.out << upgraded.err;
    EXPECT_EQ(installedVersion(kPackage), "1.1-1 ii ");
    const auto after = start();
    EXPECT_EQ(probeProperty(after.out, "probe.greeting"), "mine") << after.out << after.err;
    EXPECT_EQ(probeProperty(after.out, "probe.release"), "1.1");
    EXPECT_EQ(entries(java), (std::vector<std::string>{"prefs-writer.jar", "probe.jar"}));
  }
  EXPECT_EQ(installedVersion(kPackage), "");
  EXPECT_EQ(difference(before, systemFiles(kPackage)), "");
  EXPECT_TRUE(fs::exists(home() / ".java/.userPrefs/com/moravane/PkgTestProbe/JVMOptions/prefs.xml"))
      << "purging the package took the user's settings";
}

}  // namespace
}  // namespace e2e
