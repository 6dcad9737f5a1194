#pragma once

#include <stdlib.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Puts the named environment variables back as they were when it goes away;
// in between, set and unset change them.
class SavedEnvironment {
 public:
  explicit SavedEnvironment(std::vector<std::string> names) : names_(std::move(names)) {
    for (const auto& name : names_) {
      const char* value = std::getenv(name.c_str());
      values_.emplace_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;
  ~SavedEnvironment() {
    for (std::size_t i = 0; i < names_.size(); ++i) set(names_[i], values_[i]);
  }

  void unsetAll() const {
    for (const auto& name : names_) ::unsetenv(name.c_str());
  }

  // Sets the variable, or unsets it for nothing.
  static void set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

  [[nodiscard]] const std::optional<std::string>& saved(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] == name) return values_[i];
    }
    throw std::logic_error(name + " was not saved");
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> values_;
};

}  // namespace test_support
