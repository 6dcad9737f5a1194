#include "desktop_install.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/exception.hpp"
#include "platform/process.hpp"
#include "tool_error.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> onPath(const std::string& program) {
  const char* path = std::getenv("PATH");  // NOLINT(concurrency-mt-unsafe): read before any thread starts
  std::istringstream folders(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / program;
    std::error_code error;
    if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

void runUpdate(const std::string& program, const char* package, const fs::path& folder) {
  const auto found = onPath(program);
  if (!found) {
    std::fprintf(stderr,
                 "make-bundle: %s is not installed (Debian: %s), so the caches in %s are not brought up to date\n",
                 program.c_str(), package, folder.c_str());
    return;
  }
  std::string failure;
  try {
    const auto result = platform::runProcess(found->string(), {folder.string()});
    if (result.exitStatus != 0) {
      failure = "status " + std::to_string(result.exitStatus) + ": " + result.standardError;
    }
  } catch (const platform::Exception& e) {
    failure = e.reason();
  }
  while (!failure.empty() && failure.back() == '\n') failure.pop_back();
  if (!failure.empty())
    std::fprintf(stderr, "make-bundle: %s %s failed: %s\n", program.c_str(), folder.c_str(), failure.c_str());
}

}  // namespace

void refreshDesktopCaches(const fs::path& entry, bool entryHasMimeTypes, const std::optional<fs::path>& mimePackage) {
  if (mimePackage) runUpdate("update-mime-database", "shared-mime-info", mimePackage->parent_path().parent_path());
  std::error_code error;
  if (entryHasMimeTypes || fs::exists(entry.parent_path() / "mimeinfo.cache", error)) {
    runUpdate("update-desktop-database", "desktop-file-utils", entry.parent_path());
  }
}

}  // namespace make_bundle
