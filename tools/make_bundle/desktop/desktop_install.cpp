/*
 * Brings the user's desktop in line with an entry that has been installed: it records default
 * applications in the user's list and runs the tools that rebuild the MIME caches. The list is
 * read whole, changed in memory and written to a staged file that then takes its place. Expected
 * failures end as messages on standard error, so the caller gets no result to check.
 */
#include "desktop/desktop_install.hpp"

#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "files/program_path.hpp"
#include "files/staged_file.hpp"
#include "model/tool_error.hpp"
#include "platform/exception.hpp"
#include "platform/process.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// The package only serves the message that tells the user what to install.
void runUpdate(const std::string& program, const char* package, const fs::path& folder) {
  const auto found = findOnPath(program);
  if (!found) {
    std::fprintf(stderr,
                 "make-bundle: %s is not installed (Debian: %s), so the caches in %s are not brought up to date\n",
                 program.c_str(), package, folder.c_str());
    return;
  }
  // Stays empty on success; a nonzero exit status and a process that could not be run both fill
  // it, so one message covers them.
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

// The whole file, or InputError naming it.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that cannot be opened has failbit without eofbit and throws here. An empty file sets
  // failbit on text alone, and gives an empty string.
  if (!in.good() && !in.eof()) throw InputError("cannot read " + file.string());
  return text.str();
}

}  // namespace

void keepDefaults(const std::vector<KeptDefault>& defaults) {
  if (defaults.empty()) return;
  const fs::path list = userMimeApps();
  // Through a link, as a user's dotfiles often are, to the file it leads to.
  std::error_code error;
  const bool linked = fs::is_symlink(fs::symlink_status(list, error));
  // Looking up a list that does not exist yet can leave an error, which must not count as a
  // failure; the check in the try block is meant for weakly_canonical.
  error.clear();
  const fs::path file = linked ? fs::weakly_canonical(list, error) : list;
  // Gathered before the try block so that the warning can name the types, as in "text/plain,
  // image/png".
  std::string types;
  for (const auto& [type, id] : defaults) types += (types.empty() ? "" : ", ") + type;
  try {
    if (error) throw InputError(list.string() + ": " + error.message());
    std::string text;
    const bool existed = fs::exists(file, error);
    if (existed) text = readText(file);
    fs::create_directories(file.parent_path(), error);
    StagedFile staged(file, withDefaults(text, defaults));
    // The user's own permissions stay, 0600 as well.
    if (existed) fs::permissions(staged.path(), fs::status(file).permissions());
    // Comes last, so that the new file has its text and permissions before it replaces the old
    // one.
    staged.moveIntoPlace(true);
  } catch (const std::exception& e) {
    std::fprintf(stderr,
                 "make-bundle: warning: cannot keep the default applications of %s in %s (%s); the installed entry "
                 "may now open them\n",
                 types.c_str(), file.c_str(), e.what());
  }
}

void refreshDesktopCaches(const fs::path& entry, bool entryHasMimeTypes, const std::optional<fs::path>& mimePackage) {
  // The tool takes the MIME folder, two levels above the package: /x/mime/packages/a.xml gives
  // /x/mime.
  if (mimePackage) runUpdate("update-mime-database", "shared-mime-info", mimePackage->parent_path().parent_path());
  std::error_code error;
  // With an error code passed, a folder that cannot be looked into counts as having no cache
  // instead of throwing.
  if (entryHasMimeTypes || fs::exists(entry.parent_path() / "mimeinfo.cache", error)) {
    runUpdate("update-desktop-database", "desktop-file-utils", entry.parent_path());
  }
}

}  // namespace make_bundle
