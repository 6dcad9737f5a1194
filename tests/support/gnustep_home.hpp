#pragma once

#include <filesystem>

namespace test_support {

// GNUstep takes the user's folders (defaults, Library, …) below the password
// database's home folder, whatever HOME says, and reads its environment when
// the process starts. A program started with GNUSTEP_CONFIG_FILE naming this
// file keeps them below home instead, where GNUstep would keep them for a
// user whose home that is: home/GNUstep/Defaults, home/GNUstep/Library, ….
// Writes the file beside home and returns its path.
std::filesystem::path writeGnustepConfiguration(const std::filesystem::path& home);

}  // namespace test_support
