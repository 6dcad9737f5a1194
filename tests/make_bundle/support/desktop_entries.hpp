#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace e2e {

// The keys of a desktop entry with their values, the escapes of string
// values (\s, \n, \t, \r, \\) undone.
std::map<std::string, std::string> desktopEntryKeys(const std::filesystem::path& file);

// desktop-file-validate's complaints about the file; empty when it is valid.
std::string validationErrors(const std::filesystem::path& entry);

}  // namespace e2e
