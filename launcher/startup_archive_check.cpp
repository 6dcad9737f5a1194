#include "startup_archive_check.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log.hpp"
#include "placeholders.hpp"
#include "platform/file_fingerprint.hpp"
#include "platform/paths.hpp"
#include "startup_archive_record.hpp"

namespace {

// The options through which the runtime opens an archive file.
constexpr std::array<std::string_view, 2> kArchiveFileOptions = {startup_archive::kFileOption, "-XX:AOTCache="};

// A record's file leaves the bundle when it is absolute or climbs out of it
// with "..", or when a link inside leads out. Outside, it could be any file
// of the system, one that takes minutes to read or never ends.
bool climbsOut(const std::string& file) {
  if (file.starts_with('/')) return true;
  for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
    end = file.find('/', start);
    if (file.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return true;
  }
  return false;
}

bool linksOut(const std::string& bundlePath, const std::string& path) {
  const auto resolved = platform::resolvedPath(path);
  const auto bundle = platform::resolvedPath(bundlePath);
  return !resolved || !bundle || !resolved->starts_with(*bundle + "/");
}

// Why the archive must not be read, or nothing when it is the one recorded.
std::optional<std::string> recordMismatch(const std::string& bundlePath, const platform::StringPairs& record) {
  std::optional<std::string> file;
  std::string size;
  std::string digest;
  for (const auto& [key, value] : record) {
    if (key == startup_archive::kFileEntry) {
      file = value;
    } else if (key == startup_archive::kSizeEntry) {
      size = value;
    } else if (key == startup_archive::kDigestEntry) {
      digest = value;
    } else if (key.starts_with(startup_archive::kJarPrefix)) {
      // Jars first: their stamps cost no reading.
      const std::string jar = key.substr(startup_archive::kJarPrefix.size());
      const auto stamp = platform::regularFileStamp(platform::appendPathComponent(bundlePath, jar));
      if (!stamp || startup_archive::stampText(*stamp) != value) return jar + " changed after the archive was made";
    }
  }
  if (!file) return std::string("the record names no archive");
  const std::string outside = *file + " lies outside the bundle";
  if (climbsOut(*file)) return outside;
  const std::string path = platform::appendPathComponent(bundlePath, *file);
  const std::string unreadable = *file + " is not a readable regular file";
  const std::string different = *file + " is not the archive that was made";
  // The size first: a file of another size is not read at all.
  const auto stamp = platform::regularFileStamp(path);
  if (!stamp) return unreadable;
  if (linksOut(bundlePath, path)) return outside;
  if (std::to_string(stamp->size) != size) return different;
  // No further than the size: a file in /proc reports none and never ends.
  const auto found = platform::regularFileDigest(path, stamp->size);
  if (!found) return unreadable;
  if (std::to_string(found->size) != size || startup_archive::digestText(found->digest) != digest) return different;
  return std::nullopt;
}

bool isArchiveFileOption(const std::string& option) {
  return std::any_of(kArchiveFileOptions.begin(), kArchiveFileOptions.end(),
                     [&option](std::string_view prefix) { return option.starts_with(prefix); });
}

// The option's files, the whole value and each of its colon-separated
// parts, as the runtime may read a base and a top archive.
bool namesSpecialFile(const std::string& expanded) {
  // For "-XX:AOTCache=/a:/b" the list becomes "/a:/b", "/a" and "/b". The whole value is kept
  // because a single path may itself contain a colon.
  const std::string value = expanded.substr(expanded.find('=') + 1);
  std::vector<std::string> files{value};
  // The last part has no colon after it: end is then npos, the rest of the value is added and the
  // loop ends. An empty value still yields one empty part.
  for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
    end = value.find(':', start);
    files.push_back(value.substr(start, end == std::string::npos ? std::string::npos : end - start));
  }
  return std::any_of(files.begin(), files.end(), [](const std::string& file) {
    const auto kind = platform::fileKind(file);
    return kind == platform::FileKind::directory || kind == platform::FileKind::other;
  });
}

void dropSpecialFileOptions(std::vector<std::string>& options, const PlaceholderValues& values) {
  std::erase_if(options, [&values](const std::string& option) {
    if (!isArchiveFileOption(option)) return false;
    // Expanded only for the test and the log; an option that stays keeps its placeholders.
    const std::string expanded = expandPlaceholders(option, values);
    if (!namesSpecialFile(expanded)) return false;
    Log("Leaving out %@: not a regular file", expanded);
    return true;
  });
}

}  // namespace

void checkStartupArchive(LaunchState& state) {
  if (const auto record = state.bundle.startupArchiveRecord()) {
    if (const auto reason = recordMismatch(state.bundle.path(), *record)) {
      Log("Leaving out the start-up archive: %@", *reason);
      std::erase_if(state.jvmOptions, [](const std::string& option) {
        return option.starts_with(startup_archive::kFileOption) || option == startup_archive::kQuietOption;
      });
    }
  }
  dropSpecialFileOptions(
      state.jvmOptions,
      {.appRoot = state.bundle.path(), .userHome = state.userHome, .jvmRuntime = state.runtimePath.value_or("")});
  dropSpecialFileOptions(state.defaultOptions, {.appRoot = state.bundle.path(), .userHome = state.userHome});
}
