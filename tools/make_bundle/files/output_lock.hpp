#pragma once

#include <filesystem>

#include "platform/file_lock.hpp"

namespace make_bundle {

// Keeps every other run of the tool off one destination for as long as it
// lives: a lock on a hidden file beside the destination, which never goes
// stale; the file itself is removed when the lock goes, and one a killed
// run left is taken over by the next.
class OutputLock {
 public:
  // Throws InputError when another run holds the lock, or when the
  // destination's folder cannot take the file.
  explicit OutputLock(const std::filesystem::path& destination);

 private:
  platform::FileLock lock_;
};

}  // namespace make_bundle
