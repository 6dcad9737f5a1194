#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// A file created exclusively (mode 0600) under a unique name, kept open so
// that what is written goes into this very file and through no link.
class TemporaryFile {
 public:
  // pathTemplate ends with six "X" followed by suffixLength characters.
  // Nothing when the system makes no file, with its error number in error.
  static std::optional<TemporaryFile> create(const std::string& pathTemplate, int suffixLength, int& error);
  ~TemporaryFile();
  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  // Copies the source file's bytes into this file; on failure returns the
  // system's description of what went wrong.
  std::optional<std::string> copyFrom(const std::string& sourcePath);
  // Gives the file these permission bits, which the umask takes nothing
  // from. Returns 0, or the system's error number.
  int setMode(unsigned mode);
  // Writes the bytes after those written before. Returns 0, or the system's
  // error number, such as ENOSPC.
  int write(std::string_view bytes);
  // Puts what was written on the disk and closes the file: a file system
  // that allocates late reports a full disk only here. Returns 0, or the
  // system's error number.
  int close();
  // Deletes the file, for one that failed and would only be litter.
  void remove();

 private:
  TemporaryFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_ = -1;
};

// Makes a folder of its owner's alone (mode 0700) under a unique name:
// pathTemplate ends with six "X". Nothing when the system makes no folder,
// with its error number in error.
std::optional<std::string> createTemporaryFolder(const std::string& pathTemplate, int& error);

}  // namespace platform
