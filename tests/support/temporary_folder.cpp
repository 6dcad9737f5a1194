/*
 * Gives each object a folder of its own, made in the constructor and removed with its contents in
 * the destructor, and writes test files below it.
 */
#include "support/temporary_folder.hpp"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

#include "support/files.hpp"

namespace test_support {

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder(const std::string& prefix, Access access) {
  // mkdtemp replaces the X's in the string itself, so pattern has to be writable and holds the
  // real name afterwards.
  std::string pattern = (fs::temp_directory_path() / (prefix + ".XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
  // mkdtemp makes the folder with mode 0700, which shuts other users out.
  if (access == Access::everyone) {
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  }
}

TemporaryFolder::~TemporaryFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TemporaryFolder::write(const std::string& relative, const std::string& bytes) const {
  const fs::path file = path_ / relative;
  writeBytes(file, bytes);
  return file.string();
}

}  // namespace test_support
