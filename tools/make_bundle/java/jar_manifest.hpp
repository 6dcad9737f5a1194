#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace make_bundle {

// The value of an attribute of the manifest's main section, whose name is
// compared without regard to case; nothing when the jar has no manifest or
// it has no such attribute. Throws InputError as jarEntries does.
std::optional<std::string> manifestAttribute(const std::filesystem::path& jar, std::string_view name);

// The Main-Class of the jar's manifest, which java -jar starts; nothing when
// the jar has no manifest or it names none. Throws InputError as jarEntries
// does.
std::optional<std::string> manifestMainClass(const std::filesystem::path& jar);

// The JVM options that stand for what java -jar takes from the jar's
// manifest besides its main class and class path: Add-Opens, Add-Exports
// and Enable-Native-Access. A bundle that names its main class and class
// path itself needs them to behave as java -jar would.
std::vector<std::string> manifestLaunchOptions(const std::filesystem::path& jar);

}  // namespace make_bundle
