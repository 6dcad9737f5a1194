#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace make_bundle {

// Writes the bytes to the file, created or emptied first. Throws InputError
// naming the file and the system's reason, such as a full file system.
void writeFile(const std::filesystem::path& file, std::string_view bytes);

// Copies a regular file to a new file with its permissions as cp gives
// them: less the umask, and never setuid, setgid, sticky or writable by
// group or others. Gives the system's own reason for a failure, where
// libstdc++ reports a copy cut short by a full disk as an I/O error.
void copyFile(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);

}  // namespace make_bundle
