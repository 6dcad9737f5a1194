#pragma once

#include <filesystem>
#include <string>

namespace e2e {

// lintian's errors and warnings about the package, one a line, and its exit
// status in a line "status N" when it is not 0; empty for a package it finds
// no fault in.
std::string lintianFaults(const std::filesystem::path& deb);

}  // namespace e2e
