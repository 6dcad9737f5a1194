#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/detail/file_descriptor.hpp"

namespace platform {

// A file created exclusively (mode 0600) under a unique name, kept open so
// that what is written goes into this very file and through no link.
class TemporaryFile {
 public:
  // pathTemplate ends with six "X" followed by suffixLength characters.
  static std::optional<TemporaryFile> create(const std::string& pathTemplate, int suffixLength);
  ~TemporaryFile() = default;
  TemporaryFile(TemporaryFile&&) noexcept = default;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  // Copies the source file's bytes into this file; on failure returns the
  // system's description of what went wrong.
  std::optional<std::string> copyFrom(const std::string& sourcePath);
  // Deletes the file, for a copy that failed and would only be litter.
  void remove();

 private:
  TemporaryFile(std::string path, detail::FileDescriptor file) : path_(std::move(path)), file_(std::move(file)) {}
  std::string path_;
  detail::FileDescriptor file_;
};

}  // namespace platform
