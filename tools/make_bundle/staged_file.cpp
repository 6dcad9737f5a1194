/*
 * Writes a file under a temporary name in the destination's own folder, then renames it into
 * place. A path_ that is not empty means that this object still owns the temporary file and must
 * remove it.
 */
#include "staged_file.hpp"

#include <fcntl.h>
#include <stdio.h>   // NOLINT(modernize-deprecated-headers): renameat2 is declared here only
#include <stdlib.h>  // NOLINT(modernize-deprecated-headers): mkostemp is declared here only
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tool_error.hpp"
#include "write_file.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// What others may read, as a file in a shared applications folder must be;
// mkostemp makes it private.
constexpr mode_t kReadableByAll = 0644;

}  // namespace

StagedFile::StagedFile(fs::path destination, std::string_view bytes) : destination_(std::move(destination)) {
  // A bare file name has no parent, and the pattern needs a folder. Staying in the destination's
  // folder keeps the rename within one file system.
  const auto parent = destination_.parent_path().empty() ? fs::path(".") : destination_.parent_path();
  const std::string pattern = (parent / ("." + destination_.filename().string() + ".XXXXXX")).string();
  // mkostemp overwrites the six X's in place, so it needs a writable buffer that ends in a null
  // character.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) throw InputError("cannot write in " + parent.string() + ": " + std::strerror(errno));
  path_ = buffer.data();
  // A constructor that throws gets no destructor call, so the file is removed here.
  try {
    ::fchmod(fd, kReadableByAll);
    writeAndClose(fd, path_, bytes);
  } catch (...) {
    ::unlink(path_.c_str());
    throw;
  }
}

// exchange surely empties the other's path_, so only one of the two objects removes the file.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : destination_(std::move(other.destination_)), path_(std::exchange(other.path_, {})) {}

StagedFile::~StagedFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

void StagedFile::moveIntoPlace(bool replace) {
  // RENAME_NOREPLACE makes the check and the move one step, so a file that appears meanwhile is
  // not overwritten.
  const int result = replace ? ::rename(path_.c_str(), destination_.c_str())
                             : ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, destination_.c_str(), RENAME_NOREPLACE);
  if (result != 0 && errno == EEXIST) throw InputError(destination_.string() + " exists; --force replaces it");
  if (result != 0) throw InputError("cannot move a file to " + destination_.string() + ": " + std::strerror(errno));
  // Reached only after a successful move; when one fails, path_ stays set and the destructor
  // removes the file.
  path_.clear();
}

}  // namespace make_bundle
