#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace make_bundle {

// The Main-Class of the jar's manifest, which java -jar starts; nothing when
// the jar has no manifest or it names none. Throws InputError as jarEntries
// does.
std::optional<std::string> manifestMainClass(const std::filesystem::path& jar);

}  // namespace make_bundle
