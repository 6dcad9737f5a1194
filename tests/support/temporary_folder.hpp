#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// A fresh folder under TMPDIR, removed with all it holds when it goes.
class TemporaryFolder {
 public:
  // Programs a test runs as another user need every folder above their files
  // open to them.
  enum class Access { owner, everyone };

  explicit TemporaryFolder(const std::string& prefix = "test", Access access = Access::owner);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }

  // Writes the bytes to a file below the folder, making the folders on the
  // way, and returns its path.
  std::string write(const std::string& relative, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
