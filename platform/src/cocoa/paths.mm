#include "platform/paths.hpp"

#include "foundation.hpp"
#include "platform/exception.hpp"
#include "system_differences.hpp"

namespace platform {

// HOME first, as the shell's tilde takes it: NSHomeDirectory answers the
// password database's folder on GNUstep, whatever the environment says.
std::string homeDirectory() {
  if (auto home = cocoa::environmentValue("HOME")) return *home;
  const cocoa::Pool pool;
  return cocoa::fileSystemPath(NSHomeDirectory());
}

// TMPDIR first: GNUstep's NSTemporaryDirectory makes a folder of its own
// below /tmp when TMPDIR is not one only the user can write.
std::string temporaryDirectory() {
  if (auto tmp = cocoa::environmentValue("TMPDIR")) return *tmp;
  const cocoa::Pool pool;
  return cocoa::fileSystemPath(NSTemporaryDirectory());
}

std::string executablePath() {
  const cocoa::Pool pool;
  std::string failure;
  std::string path = cocoa::runningExecutable(failure);
  if (path.empty()) {
    // Without it the bundle is unknown, and every path derived from it would
    // be relative to whatever folder the launch was started in.
    throw Exception("NSBundleNotFound", "The application cannot locate its own executable (" + failure + ").");
  }
  return path;
}

}  // namespace platform
