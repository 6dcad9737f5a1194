#pragma once

#include <optional>
#include <string>

#include "platform/plist.hpp"

namespace platform {

// The folder name java.util.prefs uses for a node name: the name itself when
// every character is printable ASCII other than "/", "." and "_", otherwise
// "_" and the name's UTF-16 in its alternate Base64.
std::string javaPreferencesFolderName(const std::string& nodeName);

// The entries of a node of the current user's Java preferences tree, such as
// "/alpha/beta/Gamma/JVMOptions"; nothing when the node has no readable file.
std::optional<StringPairs> readJavaUserPreferences(const std::string& nodePath);

}  // namespace platform
