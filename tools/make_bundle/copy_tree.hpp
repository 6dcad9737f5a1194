#pragma once

#include <filesystem>
#include <string>

namespace make_bundle {

// Copies the folder's content into target so that the copy depends on
// nothing outside it: a link into the folder (or into a folder copied for a
// link) becomes a relative link in the copy, any other link is copied as
// what it leads to. Throws InputError naming the first file that cannot be
// copied, or that is not a file, folder or link; what names the folder in
// the message, such as "the runtime".
void copyFolder(const std::filesystem::path& source, const std::filesystem::path& target, const std::string& what);

}  // namespace make_bundle
