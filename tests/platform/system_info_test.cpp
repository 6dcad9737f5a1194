/*
 * Checks how cgroupMemoryLimit finds a memory limit, by handing it a process file and a cgroup
 * root written in a scratch folder and rewriting them between calls.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cgroup.hpp"
#include "support/temporary_folder.hpp"

namespace {

TEST(CgroupMemoryLimit, LowestLimitOnThePathToTheRoot) {
  const test_support::TemporaryFolder folder("system_info_test");
  const std::string proc = folder / "proc";
  const std::string root = folder / "root";
  folder.write("proc", "1:name=systemd:/elsewhere\n0::/user.slice/app.scope\n");
  // With max setting no limit here, the smaller of 4294967296 and 8589934592 must win.
  folder.write("root/user.slice/app.scope/memory.max", "max\n");
  folder.write("root/user.slice/memory.max", "4294967296\n");
  folder.write("root/memory.max", "8589934592\n");
  EXPECT_EQ(platform::cgroupMemoryLimit(proc, root), 4294967296);

  folder.write("root/user.slice/app.scope/memory.max", "1073741824\n");
  EXPECT_EQ(platform::cgroupMemoryLimit(proc, root), 1073741824);

  // Neither max nor text that is not a number counts as a limit, so nothing is left to report.
  folder.write("root/user.slice/app.scope/memory.max", "max\n");
  folder.write("root/user.slice/memory.max", "max\n");
  folder.write("root/memory.max", "garbage\n");
  EXPECT_EQ(platform::cgroupMemoryLimit(proc, root), std::nullopt);

  // Without a 0:: line there is no path to follow below the root.
  folder.write("proc", "4:memory:/only/version/one\n");
  EXPECT_EQ(platform::cgroupMemoryLimit(proc, root), std::nullopt);
  EXPECT_EQ(platform::cgroupMemoryLimit(folder / "missing", root), std::nullopt);
}

}  // namespace
