#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class FileKind { missing, directory, regular, other };

// Follows symbolic links; a FIFO, socket or device is "other".
FileKind fileKind(const std::string& path);
// "a" + "b" gives "a/b"; no doubled separator when a ends with "/" or b
// starts with one; an empty side gives the other.
std::string appendPathComponent(const std::string& base, const std::string& component);
// Leading tilde expanded, empty and "." components removed, ".." resolved in
// absolute paths, trailing separator removed.
std::string standardizePath(const std::string& path);
// The absolute path with every symbolic link, "." and ".." resolved;
// nothing when it does not exist.
std::optional<std::string> resolvedPath(const std::string& path);
std::string replaceAll(std::string text, const std::string& from, const std::string& to);
std::string homeDirectory();
std::string temporaryDirectory();
// The running executable's real path; throws platform::Exception when the
// system cannot tell it.
std::string executablePath();
bool changeDirectory(const std::string& path);
// Names of the folder's entries (hidden ones included) in listing order;
// nothing when it cannot be listed.
std::optional<std::vector<std::string>> listDirectory(const std::string& path);

}  // namespace platform
