// Packages installed on this machine for a test: as root, with what dpkg
// records of them and what they leave.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace e2e {

inline const std::string kMaintainer = "Moravane Tests <tests@moravane.example>";

// Why packages cannot be installed here; empty when the test is root or
// sudo needs no password.
std::string cannotInstall();

// The program as root: itself when the test is root, else through sudo.
test_support::RunResult asRoot(const std::filesystem::path& program, const std::vector<std::string>& arguments);

std::vector<std::string> lines(const std::string& text);

// The folders packages install into and the paths under them, and dpkg's
// records of the package: what installing and purging it may change.
std::set<std::string> systemFiles(const std::string& package);

// What one set has that the other has not, a line each.
std::string difference(const std::set<std::string>& before, const std::set<std::string>& after);

// A field of the package's control file.
std::string debField(const std::filesystem::path& deb, const std::string& field);

std::string installedVersion(const std::string& package);

// The package installed on the machine for one test, purged at its end
// whatever happened.
class InstalledPackage {
 public:
  InstalledPackage(std::string name, const std::filesystem::path& package);
  ~InstalledPackage();
  InstalledPackage(const InstalledPackage&) = delete;
  InstalledPackage& operator=(const InstalledPackage&) = delete;

  [[nodiscard]] bool installed() const { return installed_; }
  [[nodiscard]] const std::string& log() const { return log_; }
  [[nodiscard]] const std::set<std::string>& before() const { return before_; }

  // Purges the package, then makes again the folders packages install into
  // that dpkg removed with it, as the system had them.
  test_support::RunResult purge() const;

 private:
  struct Folder {
    std::string path;
    struct stat status;
  };

  std::string name_;
  std::set<std::string> before_;
  std::vector<Folder> folders_;
  bool installed_ = false;
  std::string log_;
};

}  // namespace e2e
