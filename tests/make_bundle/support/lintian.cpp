/*
 * Runs lintian on a package and condenses what it says into the lines a test should fail on.
 */
#include "lintian.hpp"

#include <sstream>

#include "support/process.hpp"
#include "support/temporary_folder.hpp"

namespace e2e {

namespace fs = std::filesystem;
using test_support::run;
using test_support::RunOptions;

std::string lintianFaults(const fs::path& deb) {
  // man, which lintian runs on a manual page, leaves files in TMPDIR.
  const test_support::TemporaryFolder temp("lintian");
  RunOptions options;
  options.env["TMPDIR"] = temp.path().string();
  options.arguments = {deb.string()};
  options.timeoutSeconds = 300;
  const auto result = run("/usr/bin/lintian", options);
  std::string faults;
  std::istringstream said(result.out + result.err);
  for (std::string line; std::getline(said, line);) {
    // Other lines, such as notes and informational tags, are dropped.
    if (line.starts_with("E: ") || line.starts_with("W: ")) faults += line + "\n";
  }
  // Without this line, a lintian that broke off before reporting a tag would look like a package
  // with no faults.
  if (result.status != 0) faults += "status " + std::to_string(result.status) + "\n";
  return faults;
}

}  // namespace e2e
