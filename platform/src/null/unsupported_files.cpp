// The null flavour, the first part of the checklist in unsupported.cpp: what
// the Java runtime's release file reader (platform_java_release) takes from a
// flavour, and the one exception every service of this flavour throws.

#include "platform/exception.hpp"
#include "small_file.hpp"
#include "unsupported.hpp"

namespace platform::detail {

// small_file.hpp
RegularFile openRegularFile(const std::string& /*path*/) { unsupported("opening a regular file"); }
FileContents readRegularFile(const std::string& /*path*/, std::size_t /*limit*/) {
  unsupported("reading a regular file");
}

void unsupported(const std::string& service) {
  throw Exception("UnsupportedPlatformService", service + " is not supported: the platform has no back end");
}

}  // namespace platform::detail
