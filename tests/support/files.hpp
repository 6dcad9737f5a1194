#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Writes the bytes to the file, making its folders; throws when it cannot.
void writeBytes(const std::filesystem::path& file, const std::string& bytes);

// The names of what a folder holds, hidden entries included, sorted;
// nothing when it is missing.
std::vector<std::string> entries(const std::filesystem::path& folder);

// The mount points below the folder that this process's /proc/self/mountinfo
// lists.
std::vector<std::string> mountsBelow(const std::filesystem::path& folder);

}  // namespace test_support
