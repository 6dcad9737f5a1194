/*
 * Finds an installed JDK by its release file, and writes a fake one from shell scripts for tests
 * that need a slow jlink.
 */
#include "jdks.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

#include "support/files.hpp"

namespace e2e {

namespace fs = std::filesystem;
using test_support::readFile;
using test_support::writeBytes;

std::optional<fs::path> aotCacheJdk() {
  std::optional<fs::path> newest;
  int newestMajor = 0;
  // A missing /usr/lib/jvm sets this instead of throwing, and the result is nullopt.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/usr/lib/jvm", error)) {
    const std::string release = fs::exists(entry.path() / "release") ? readFile(entry.path() / "release") : "";
    const auto at = release.find("JAVA_VERSION=\"");
    if (at == std::string::npos) continue;
    // Skips the 14 characters of JAVA_VERSION=" and reads up to the first non-digit: "24.0.1"
    // gives 24, "1.8.0" gives 1.
    const int major = std::atoi(release.c_str() + at + 14);
    if (major >= 24 && major > newestMajor) {
      newest = entry.path();
      newestMajor = major;
    }
  }
  return newest;
}

fs::path standInJdk(const fs::path& folder) {
  const fs::path jdk = folder / "jdk";
  // 6000 rounds of 0.01 seconds make the minute; mkdir in each round brings a deleted folder back.
  writeBytes(
      jdk / "bin/jlink",
      "#!/bin/sh\n"
      "while [ $# -gt 0 ]; do [ \"$1\" = --output ] && out=$2; shift; done\n"
      "i=0\n"
      "while [ $i -lt 6000 ]; do mkdir -p \"$out/lib\" && : >\"$out/lib/part$i\"; i=$((i + 1)); sleep 0.01; done\n");
  // The tool asks jimage and jdeps before it links.
  writeBytes(jdk / "bin/jimage", "#!/bin/sh\necho 'Module: java.base'\n");
  writeBytes(jdk / "bin/jdeps", "#!/bin/sh\necho java.base\n");
  // The scripts need the execute permission to be started as programs.
  for (const char* tool : {"jlink", "jimage", "jdeps"}) fs::permissions(jdk / "bin" / tool, fs::perms::owner_all);
  return jdk;
}

}  // namespace e2e
