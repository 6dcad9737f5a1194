#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_fingerprint.hpp"

// What make-bundle records in Info.plist about the start-up archive it made,
// so that the launcher can leave out an archive that is no longer the one
// the runtime wrote: a damaged archive can crash the runtime, and a runtime
// may run the archive's classes in place of changed jars.
namespace startup_archive {

inline constexpr const char* kInfoKey = "StartupArchive";

// The record's entries: the archive's path in the bundle, its size and its
// digest in hexadecimal, then one entry per jar it was made from, the jar's
// path in the bundle after the prefix, with its stamp as a value.
inline constexpr const char* kFileEntry = "File";
inline constexpr const char* kSizeEntry = "Size";
inline constexpr const char* kDigestEntry = "Digest";
inline constexpr std::string_view kJarPrefix = "Jar:";

// The JVM options that read the archive.
inline constexpr std::string_view kFileOption = "-XX:SharedArchiveFile=";
inline constexpr const char* kQuietOption = "-Xlog:cds*=off";

inline std::string fileOption(const std::string& fileInBundle) {
  return std::string(kFileOption) + "$APP_ROOT/" + fileInBundle;
}

// Sixteen lowercase hexadecimal digits.
inline std::string digestText(std::uint64_t digest) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  constexpr int kBitsPerDigit = 4;
  std::string text(sizeof digest * 2, '0');
  for (auto position = text.rbegin(); position != text.rend(); ++position, digest >>= kBitsPerDigit) {
    *position = kDigits[digest & 0xfU];
  }
  return text;
}

// "SIZE MODIFIED": the jar's size and its modification time in nanoseconds.
inline std::string stampText(const platform::FileStamp& stamp) {
  return std::to_string(stamp.size) + " " + std::to_string(stamp.modified);
}

}  // namespace startup_archive
