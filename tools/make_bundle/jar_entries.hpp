#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace make_bundle {

// The names of the entries of a jar, read from its zip central directory.
// Throws InputError naming the file when it cannot be read or is not a zip.
std::vector<std::string> jarEntries(const std::filesystem::path& jar);

}  // namespace make_bundle
