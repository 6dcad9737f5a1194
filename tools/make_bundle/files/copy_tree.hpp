#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace make_bundle {

// Copies the folder's content into target so that the copy depends on
// nothing outside it: a link into the folder (or into a folder copied for a
// link) becomes a relative link in the copy, any other link is copied as
// what it leads to. Throws InputError naming the first file that cannot be
// copied, or that is not a file, folder or link; what names the folder in
// the message, such as "the runtime". Returns the links to nothing it met,
// which have nothing to copy and are left out, in no particular order.
std::vector<std::filesystem::path> copyFolder(const std::filesystem::path& source, const std::filesystem::path& target,
                                              const std::string& what);

}  // namespace make_bundle
