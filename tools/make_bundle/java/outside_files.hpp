#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace make_bundle {

// Calls change with each path the JVM options name that the JVM loads code
// from (the entries of --module-path, -p and --upgrade-module-path, and a
// -javaagent's jar); the options come back with each path replaced by what
// change gives for it.
std::vector<std::string> changedOptionPaths(const std::vector<std::string>& options,
                                            const std::function<std::string(const std::string&)>& change);

// A path the bundle's launch names outside the application, absolute: not
// below $APP_ROOT.
bool namesOutside(const std::string& path);

// A Class-Path entry is a URL: %XX stands for a byte, such as the blank
// that would otherwise end the entry.
std::string decodedUrl(std::string_view url);

// The local file an absolute Class-Path entry names, /usr/share/java/a.jar
// or file:/usr/share/java/a.jar; nothing for one of another scheme.
std::optional<std::filesystem::path> classPathFile(const std::string& entry);

}  // namespace make_bundle
