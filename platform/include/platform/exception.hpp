#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The platform's exception family: a name that classifies the failure and a
// reason meant for the user.
class Exception : public std::runtime_error {
 public:
  Exception(std::string name, std::string reason);

  [[nodiscard]] const std::string& name() const noexcept { return name_; }
  [[nodiscard]] const std::string& reason() const noexcept { return reason_; }

 private:
  std::string name_;
  std::string reason_;
};

}  // namespace platform
