#pragma once

#include <stdexcept>
#include <string>

namespace make_bundle {

// A command line the tool cannot act on: exit status 2, with the usage hint.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Input the tool refuses or a bundle it cannot write: exit status 1.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace make_bundle
