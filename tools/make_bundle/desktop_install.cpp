/*
 * Brings the desktop's MIME and application caches up to date by running the two standard update
 * tools, each on the folder derived from the path of a file placed there. Both go through
 * runUpdate, which turns a missing or failing tool into a message and returns normally, so the
 * second update runs whatever became of the first.
 */
#include "desktop_install.hpp"

#include <cstdio>
#include <string>
#include <system_error>

#include "platform/exception.hpp"
#include "platform/process.hpp"
#include "program_path.hpp"
#include "tool_error.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

void runUpdate(const std::string& program, const char* package, const fs::path& folder) {
  const auto found = findOnPath(program);
  if (!found) {
    std::fprintf(stderr,
                 "make-bundle: %s is not installed (Debian: %s), so the caches in %s are not brought up to date\n",
                 program.c_str(), package, folder.c_str());
    return;
  }
  // Stays empty on success. A non-zero status always leaves text here, even when the tool printed
  // nothing.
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
  // The tool takes the folder above packages: for mime/packages/a.xml that is mime.
  if (mimePackage) runUpdate("update-mime-database", "shared-mime-info", mimePackage->parent_path().parent_path());
  std::error_code error;
  // With the error argument a folder that cannot be examined counts as having no cache, and
  // nothing is thrown.
  if (entryHasMimeTypes || fs::exists(entry.parent_path() / "mimeinfo.cache", error)) {
    runUpdate("update-desktop-database", "desktop-file-utils", entry.parent_path());
  }
}

}  // namespace make_bundle
