/*
 * Writes a GNUstep configuration file that gives each user folder as an absolute path below the
 * given home, one variable to a line.
 */
#include "support/gnustep_home.hpp"

#include <fstream>
#include <string>
#include <utility>

namespace test_support {

std::filesystem::path writeGnustepConfiguration(const std::filesystem::path& home) {
  // For /tmp/x/home this is /tmp/x/home.GNUstep.conf, outside the home folder itself. The parent
  // must exist, as the stream makes no folders.
  const std::filesystem::path file = home.parent_path() / (home.filename().string() + ".GNUstep.conf");
  // GNUstep's own names below the home folder; as absolute paths they stand
  // for themselves.
  const std::pair<const char*, const char*> folders[] = {
      {"DEFAULTS_DIR", "Defaults"},
      {"DIR_APPS", "Applications"},
      {"DIR_ADMIN_APPS", "Applications/Admin"},
      {"DIR_WEB_APPS", "WebApplications"},
      {"DIR_TOOLS", "Tools"},
      {"DIR_ADMIN_TOOLS", "Tools/Admin"},
      {"DIR_LIBRARY", "Library"},
      {"DIR_HEADERS", "Library/Headers"},
      {"DIR_LIBRARIES", "Library/Libraries"},
      {"DIR_DOC", "Library/Documentation"},
      {"DIR_DOC_MAN", "Library/Documentation/man"},
      {"DIR_DOC_INFO", "Library/Documentation/info"},
  };
  std::ofstream out(file);
  for (const auto& [variable, folder] : folders) {
    // The first line for that home reads GNUSTEP_USER_DEFAULTS_DIR=/tmp/x/home/GNUstep/Defaults.
    out << "GNUSTEP_USER_" << variable << "=" << (home / "GNUstep" / folder).string() << "\n";
  }
  return file;
}

}  // namespace test_support
