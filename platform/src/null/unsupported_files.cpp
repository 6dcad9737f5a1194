// The null flavour: the part of the checklist in unsupported.cpp that the
// Java runtime's release file reader (platform_java_release) takes from a
// flavour. java_home links that library alone, without the platform's
// exceptions: a read fails here as a file that cannot be read does, and a
// variable is read as one not set.

#include "platform/environment.hpp"
#include "small_file.hpp"

namespace platform {

// environment.hpp
std::optional<std::string> environmentVariable(const std::string& /*name*/) { return std::nullopt; }

}  // namespace platform

namespace platform::detail {

namespace {

constexpr const char* kUnsupported = "reading files is not supported: the platform has no back end";

}  // namespace

// small_file.hpp
RegularFile openRegularFile(const std::string& /*path*/) {
  RegularFile none;
  none.error = kUnsupported;
  return none;
}
FileContents readRegularFile(const std::string& /*path*/, std::size_t /*limit*/) {
  return {std::nullopt, kUnsupported};
}

}  // namespace platform::detail
