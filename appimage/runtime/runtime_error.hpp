#pragma once

#include <stdexcept>

namespace appimage {

// What stops the runtime: the message is the one line the user reads, after
// the file's name.
class RuntimeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace appimage
