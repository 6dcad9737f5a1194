#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// A fresh folder under the temporary folder, removed with all it holds.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }

  // Writes the bytes to a file below the folder, making the folders on the
  // way, and returns its path.
  std::string write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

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

// An XML property list of a dictionary with these entries.
inline std::string plist(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}

// Demo.app in the folder, with an Info.plist of these entries and an empty
// executable; returns the executable's path.
inline std::string writeDemoBundle(const TemporaryFolder& folder, const std::string& entries) {
  folder.write("Demo.app/Contents/Info.plist", plist(entries));
  return folder.write("Demo.app/Contents/MacOS/launcher", "");
}

}  // namespace test_support
