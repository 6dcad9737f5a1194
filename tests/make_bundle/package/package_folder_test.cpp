// Package folders the tool cannot write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installed_package.hpp"
#include "tool_support.hpp"

namespace e2e {
namespace {

const fs::path kTool = MAKE_BUNDLE_BINARY;

// A package folder the tool cannot fill: it fails naming what it could not
// write, and leaves neither a package, its work folder nor the bundle.
struct UnwritableCase {
  std::string name;
  std::string mountOptions;          // of a tmpfs at the package folder
  std::vector<std::string> message;  // parts of the error; "{dir}" is the package folder
  std::vector<std::string> package;  // what to make; "{jdk}" is the JDK's folder
};

const std::vector<std::string> kDeb{"--package", "deb"};

void PrintTo(const UnwritableCase& row, std::ostream* os) { *os << row.name; }

class UnwritablePackageFolder : public testing::TestWithParam<UnwritableCase> {
 protected:
  void TearDown() override {
    if (mounted_) {
      RunOptions unmount;
      unmount.arguments = {packages().string()};
      const auto unmounted = run("/usr/bin/umount", unmount);
      EXPECT_EQ(unmounted.status, 0) << unmounted.err;
    }
  }

  [[nodiscard]] fs::path packages() const { return temp.path() / "packages"; }

  TemporaryFolder temp;
  bool mounted_ = false;
};

TEST_P(UnwritablePackageFolder, FailsNamingThePackageAndLeavesNothing) {
  // Root writes through folder permissions: only a mount keeps it out.
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  fs::create_directories(packages());
  fs::create_directories(temp.path() / "out");
  RunOptions mount;
  mount.arguments = {"-t", "tmpfs", "-o", GetParam().mountOptions, "tmpfs", packages().string()};
  const auto mounted = run("/usr/bin/mount", mount);
  ASSERT_EQ(mounted.status, 0) << mounted.err;
  mounted_ = true;

  RunOptions options;
  options.env["TMPDIR"] = temp.path().string();
  options.arguments = {"--quiet",
                       "--main-class",
                       "probe.Probe",
                       "--identifier",
                       "com.moravane.PkgTestFull",
                       "--app-version",
                       "1.0",
                       "--package-dir",
                       packages().string(),
                       "--maintainer",
                       kMaintainer,
                       "-o",
                       (temp.path() / "out/Probe.app").string(),
                       javaFixture("probe.jar").string()};
  std::vector<std::string> package = GetParam().package;
  std::replace(package.begin(), package.end(), std::string("{jdk}"), jdkHome().string());
  options.arguments.insert(options.arguments.begin() + 1, package.begin(), package.end());
  options.timeoutSeconds = 300;
  const auto result = run(kTool, options);
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  for (auto part : GetParam().message) {
    if (const auto at = part.find("{dir}"); at != std::string::npos) part.replace(at, 5, packages().string());
    EXPECT_NE(result.err.find(part), std::string::npos) << part << " is not in:\n" << result.err;
  }
  EXPECT_EQ(entries(packages()), std::vector<std::string>{});
  EXPECT_EQ(entries(temp.path() / "out"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, UnwritablePackageFolder,
    testing::Values(UnwritableCase{"ReadOnly", "ro,size=1m", {"cannot write in {dir}: Read-only file system"}, kDeb},
                    // Smaller than the launcher the package holds.
                    UnwritableCase{
                        "Full", "size=1m", {"cannot make {dir}/pkgtestfull_1.0-1_", "No space left on device"}, kDeb},
                    // Smaller than the runtime image the AppImage holds.
                    UnwritableCase{"FullForTheAppImage",
                                   "size=8m",
                                   {"cannot make {dir}/pkgtestfull-1.0-", ".AppImage", "No space left on device"},
                                   {"--package", "appimage", "--jlink", "--jdk", "{jdk}"}}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace e2e
