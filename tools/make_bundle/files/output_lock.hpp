#pragma once

#include <filesystem>

#include "platform/detail/file_descriptor.hpp"

namespace make_bundle {

// Keeps every other run of the tool off one destination for as long as it
// lives: an flock on a hidden file beside the destination. The kernel
// releases the lock of a run that is killed outright, so it never goes
// stale; the file itself is removed when the lock goes, and one a killed
// run left is taken over by the next.
class OutputLock {
 public:
  // Throws InputError when another run holds the lock, or when the
  // destination's folder cannot take the file.
  explicit OutputLock(const std::filesystem::path& destination);
  ~OutputLock();
  OutputLock(OutputLock&& other) noexcept;
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;
  OutputLock& operator=(OutputLock&&) = delete;

 private:
  std::filesystem::path path_;  // empty once moved from
  platform::detail::FileDescriptor file_;
};

}  // namespace make_bundle
