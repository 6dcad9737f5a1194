#pragma once

#include <functional>
#include <optional>
#include <string>

#include "squashfs_image.hpp"

namespace appimage {

// Checks the whole image before anything is written: every name a single
// component, and every link leading to a place inside the image. Throws
// RuntimeError naming the first entry that is not.
void checkForExtraction(SquashfsImage& image);

// Writes the image's entries (those the pattern matches, with the folders
// above them, or all of them) into the open folder root, which the runtime
// has just made. Modes keep no setuid, setgid or sticky bit and no write for
// others; devices, FIFOs and sockets are left out. Calls written with each
// path written, relative to the folder.
void extract(SquashfsImage& image, int root, const std::optional<std::string>& pattern,
             const std::function<void(const std::string&)>& written);

}  // namespace appimage
