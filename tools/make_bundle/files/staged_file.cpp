#include "files/staged_file.hpp"

#include <fcntl.h>
#include <stdlib.h>  // NOLINT(modernize-deprecated-headers): mkostemp is declared here only
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "files/leftovers.hpp"
#include "files/write_file.hpp"
#include "model/tool_error.hpp"
#include "platform/file_moves.hpp"
#include "platform/file_status.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// What others may read, as a file in a shared applications folder must be;
// mkostemp makes it private.
constexpr mode_t kReadableByAll = 0644;

}  // namespace

StagedFile::StagedFile(fs::path destination, std::string_view bytes) : destination_(std::move(destination)) {
  const auto parent = destination_.parent_path().empty() ? fs::path(".") : destination_.parent_path();
  const std::string pattern = stagingPattern(destination_);
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) throw InputError("cannot write in " + parent.string() + ": " + std::strerror(errno));
  path_ = buffer.data();
  try {
    ::fchmod(fd, kReadableByAll);
    writeAndClose(fd, path_, bytes);
  } catch (...) {
    ::unlink(path_.c_str());
    throw;
  }
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : destination_(std::move(other.destination_)),
      path_(std::exchange(other.path_, {})),
      placed_(std::exchange(other.placed_, false)),
      exchanged_(std::exchange(other.exchanged_, false)) {}

StagedFile::~StagedFile() {
  if (!path_.empty() && !placed_) ::unlink(path_.c_str());
}

void StagedFile::moveIntoPlace(bool replace) {
  const int error = platform::renameWithoutReplacing(path_, destination_);
  if (error == 0) {
    placed_ = true;
    return;
  }
  if (error != EEXIST) throw InputError("cannot move a file to " + destination_.string() + ": " + std::strerror(error));
  if (!replace) throw InputError(destination_.string() + " exists; --force replaces it");
  // Swapped, not renamed over, so that the old file stays for takeBack; a
  // folder would be swapped away whole, so it is refused.
  const auto old = platform::fileStatus(destination_, false);
  if (old && old->kind == platform::FileStatus::Kind::folder) {
    throw InputError(destination_.string() + " is a folder, not a file");
  }
  if (const int exchange = platform::exchangePaths(path_, destination_); exchange != 0) {
    throw InputError("cannot move a file to " + destination_.string() + ": " + std::strerror(exchange));
  }
  exchanged_ = true;
}

void StagedFile::takeBack() noexcept {
  if (placed_ && ::rename(destination_.c_str(), path_.c_str()) == 0) placed_ = false;
  if (exchanged_ && platform::exchangePaths(path_, destination_) == 0) {
    exchanged_ = false;
  }
}

}  // namespace make_bundle
