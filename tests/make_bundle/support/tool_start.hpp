#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace e2e {

// make-bundle started in the background with its output in the file log
// and the caller's environment changed as env says (nullopt removes).
std::unique_ptr<test_support::Process> startTool(const std::vector<std::string>& arguments,
                                                 const std::filesystem::path& log,
                                                 const std::map<std::string, std::optional<std::string>>& env);

// The running programs whose command line names the folder, by process ID.
std::map<pid_t, std::string> programsNaming(const std::filesystem::path& folder);

}  // namespace e2e
