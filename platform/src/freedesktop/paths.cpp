/*
 * Finds the home folder, the temporary folder and the running executable from the environment, the
 * user database and /proc.
 */
#include "platform/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/exception.hpp"

namespace platform {

// An empty HOME counts as unset; the user database comes next and the root folder last.
std::string homeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return home;
  }
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 where the system states no size. The entry's strings lie in this buffer, so
  // the result is copied out before it goes.
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // A user without an entry also returns 0, with found left null.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return "/";
}

std::string temporaryDirectory() {
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
    return tmp;
  }
  return "/tmp";
}

std::string executablePath() {
  constexpr const char* kSelf = "/proc/self/exe";
  // Given a null buffer, realpath allocates the result with malloc, hence free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(kSelf, nullptr), &std::free);
  if (!resolved) {
    // Without it the bundle is unknown, and every path derived from it would
    // be relative to whatever folder the launch was started in.
    throw Exception("NSBundleNotFound", std::string("The application cannot locate its own executable (") + kSelf +
                                            ": " + std::strerror(errno) + ").");
  }
  return resolved.get();
}

}  // namespace platform
