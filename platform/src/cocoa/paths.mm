#include "platform/paths.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation.hpp"
#include "platform/exception.hpp"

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
  const std::string path = cocoa::fileSystemPath([[NSBundle mainBundle] executablePath]);
  std::unique_ptr<char, decltype(&std::free)> resolved(path.empty() ? nullptr : ::realpath(path.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) {
    // Without it the bundle is unknown, and every path derived from it would
    // be relative to whatever folder the launch was started in.
    throw Exception("NSBundleNotFound", "The application cannot locate its own executable (" + path + ": " +
                                            std::strerror(path.empty() ? ENOENT : errno) + ").");
  }
  return resolved.get();
}

}  // namespace platform
