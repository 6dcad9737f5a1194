#pragma once

#include <string>

#include "model/request.hpp"

namespace make_bundle {

enum class Action { make, help, version };

struct CommandLine {
  Action action = Action::make;
  BundleRequest request;
};

// The usage text --help prints, made from the option table.
std::string usage();

// Throws UsageError on an unknown option, a missing value or an option
// combination that cannot make a bundle.
CommandLine parseCommandLine(int argc, char** argv);

}  // namespace make_bundle
