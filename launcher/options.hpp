#pragma once

#include <string>
#include <vector>

#include "bundle_configuration.hpp"

// The configured option lists, before the launch mode appends its own.
struct OptionLists {
  std::vector<std::string> jvmOptions;
  std::vector<std::string> defaultOptions;  // after the user's overrides
  std::vector<std::string> jvmArguments;
};

// Reads JVMOptions, JVMDefaultOptions (with the user's overrides) and
// JVMArguments.
OptionLists readOptionSources(const BundleConfiguration& bundle);
