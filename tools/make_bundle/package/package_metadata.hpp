#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/request.hpp"

namespace make_bundle {

// What a package says about itself, checked against what both dpkg and rpm
// accept, so that one request makes both.
struct PackageMetadata {
  std::string name;
  std::string version;  // the application's
  std::string release;  // the packaging's
  std::string maintainer;
  std::string summary;               // one line
  std::vector<std::string> details;  // the longer description, line by line
  std::string section;
  std::string license;
  std::optional<std::string> command;  // in /usr/bin
};

// The request's package options with their defaults: the name from the
// identifier, version 1.0, release 1, the maintainer from $DEBFULLNAME and
// $DEBEMAIL, the description from the comment or the application's name.
// Throws InputError naming the option whose value a package format refuses.
PackageMetadata packageMetadata(const BundleRequest& request, const std::string& applicationName);

}  // namespace make_bundle
