#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What an installed Java runtime says of itself in the `release` file of its
// home folder; keys the file lacks stay empty.
struct JavaRelease {
  std::optional<std::string> javaVersion;  // JAVA_VERSION: "17.0.15", "1.8.0_392"
  std::optional<std::string> implementor;  // IMPLEMENTOR: "Eclipse Adoptium"
  std::optional<std::string> osArch;       // OS_ARCH: "x86_64"
};

// Lines of the form KEY="value" (quotes optional, CR LF line ends too); other
// lines are ignored.
JavaRelease parseJavaRelease(std::string_view text);

// The `release` file of the runtime whose home is the absolute path `home`;
// nothing when it is missing, not a regular file (a FIFO is never waited
// on), unreadable or larger than any real one.
std::optional<JavaRelease> readJavaRelease(const std::string& home);

}  // namespace platform
