/*
 * Installs a Debian package on the real system for a test and takes it away again, and reports
 * what changed. InstalledPackage purges leftovers, records the paths and the install folders'
 * owners and modes, then installs; its destructor purges once more. Comparing before() with a
 * later systemFiles of the same package through difference shows what the package added or left
 * behind.
 */
#include "installed_package.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <system_error>
#include <utility>

#include "support/files.hpp"

namespace e2e {

namespace fs = std::filesystem;
using test_support::entries;
using test_support::run;
using test_support::RunOptions;
using test_support::RunResult;

// dpkg runs ldconfig and its triggers' programs from the administrator's path.
const std::string kRootPath = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

// With -n sudo fails instead of asking for a password, so a test run never hangs at a prompt.
std::string cannotInstall() {
  if (::geteuid() == 0) return "";
  RunOptions options;
  options.arguments = {"-n", "true"};
  if (fs::exists("/usr/bin/sudo") && run("/usr/bin/sudo", options).status == 0) return "";
  return "installing packages needs root or sudo without a password";
}

RunResult asRoot(const fs::path& program, const std::vector<std::string>& arguments) {
  RunOptions options;
  options.env["PATH"] = kRootPath;
  options.timeoutSeconds = 300;
  if (::geteuid() == 0) {
    options.arguments = arguments;
    return run(program, options);
  }
  options.arguments = {"-n", program.string()};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  return run("/usr/bin/sudo", options);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) all.push_back(line);
  return all;
}

namespace {

// The folders packages install into.
constexpr std::array kInstallFolders{"/opt",
                                     "/usr/bin",
                                     "/usr/share/applications",
                                     "/usr/share/icons/hicolor",
                                     "/usr/share/mime",
                                     "/usr/share/man/man1",
                                     "/usr/share/doc",
                                     "/usr/share/lintian/overrides"};

}  // namespace

// A missing folder sets the error and its loop does not run; an error on the way ends the walk of
// that folder.
std::set<std::string> systemFiles(const std::string& package) {
  std::set<std::string> found;
  for (const char* folder : kInstallFolders) {
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(folder, error))) found.insert(folder);
    for (auto entry = fs::recursive_directory_iterator(folder, error); !error && entry != fs::end(entry);
         entry.increment(error)) {
      found.insert(entry->path().string());
    }
  }
  for (const auto& name : entries("/var/lib/dpkg/info")) {
    // The dot keeps out packages whose names merely begin alike: for foo, foo.list matches and
    // foo-data.list does not.
    if (name.starts_with(package + ".")) found.insert("/var/lib/dpkg/info/" + name);
  }
  return found;
}

// Additions come before removals, both in sorted order; equal sets give an empty text.
std::string difference(const std::set<std::string>& before, const std::set<std::string>& after) {
  std::string text;
  for (const auto& path : after) {
    if (!before.contains(path)) text += "+ " + path + "\n";
  }
  for (const auto& path : before) {
    if (!after.contains(path)) text += "- " + path + "\n";
  }
  return text;
}

std::string debField(const fs::path& deb, const std::string& field) {
  RunOptions options;
  options.arguments = {"--field", deb.string(), field};
  const auto out = run("/usr/bin/dpkg-deb", options).out;
  // Keeps the first line of a field that has several, without its newline.
  return out.substr(0, out.find('\n'));
}

// For version 1.0 properly installed this gives "1.0 ii ", with the status in three characters. A
// package dpkg does not know gives an empty text.
std::string installedVersion(const std::string& package) {
  RunOptions options;
  options.arguments = {"--show", "--showformat=${Version} ${db:Status-Abbrev}", package};
  const auto result = run("/usr/bin/dpkg-query", options);
  return result.status == 0 ? result.out : "";
}

// The order matters: purging first keeps an earlier run's leftovers out of before_, and the
// folders must be recorded before dpkg can touch them. That first purge restores no folder, since
// folders_ is still empty.
InstalledPackage::InstalledPackage(std::string name, const fs::path& package) : name_(std::move(name)) {
  purge();
  before_ = systemFiles(name_);
  for (const char* folder : kInstallFolders) {
    struct stat status {};
    if (::lstat(folder, &status) == 0 && S_ISDIR(status.st_mode)) folders_.push_back({folder, status});
  }
  const auto result = asRoot("/usr/bin/dpkg", {"--install", package.string()});
  installed_ = result.status == 0;
  log_ = result.out + result.err;
}

// Also runs when the installation failed, as dpkg may have left the package half installed.
InstalledPackage::~InstalledPackage() { purge(); }

// May be called more than once: folders that are present are skipped. The result is that of dpkg,
// not of making the folders again.
RunResult InstalledPackage::purge() const {
  auto purged = asRoot("/usr/bin/dpkg", {"--purge", name_});
  // dpkg removes an empty folder the package listed that no other package
  // lists, /opt among them on a system whose base has no package for it.
  for (const auto& [folder, status] : folders_) {
    if (fs::exists(fs::symlink_status(folder))) continue;
    char mode[8];
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so a folder
    // of mode 0755 gives "755". Four octal digits at most fit the buffer.
    std::snprintf(mode, sizeof mode, "%o", status.st_mode & 07777U);
    asRoot("/usr/bin/install",
           {"-d", "-m", mode, "-o", std::to_string(status.st_uid), "-g", std::to_string(status.st_gid), folder});
  }
  return purged;
}

}  // namespace e2e
