#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace make_bundle {

// The program as a search of PATH finds it: an executable file in one of its
// absolute folders (a relative one would depend on where the tool is run).
std::optional<std::filesystem::path> findOnPath(const std::string& program);

// The same, or InputError naming the Debian package that has the program.
std::filesystem::path requireOnPath(const std::string& program, const std::string& debianPackage);

// Runs a tool the packages are made with and gives its standard output.
// Throws InputError with what it was doing and the tool's own last words
// when it cannot be started or fails.
std::string runTool(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    const std::string& doing);

}  // namespace make_bundle
