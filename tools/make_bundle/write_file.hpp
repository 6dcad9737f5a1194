#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace make_bundle {

// Writes the bytes to the file, created or emptied first. Throws InputError
// naming the file and the system's reason, such as a full file system.
void writeFile(const std::filesystem::path& file, std::string_view bytes);

// The same for a file already open for writing as fd, which is closed in
// every case.
void writeAndClose(int fd, const std::filesystem::path& file, std::string_view bytes);

// Copies a regular file with its permissions to a new file, as
// std::filesystem::copy_file does, but with the system's own reason for a
// failure: libstdc++ reports a copy cut short by a full disk as an I/O error.
void copyFile(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);

}  // namespace make_bundle
