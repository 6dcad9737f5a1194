#include "files/staged_file.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "files/leftovers.hpp"
#include "model/tool_error.hpp"
#include "platform/file_moves.hpp"
#include "platform/file_status.hpp"
#include "platform/temporary_file.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// What others may read, as a file in a shared applications folder must be;
// a temporary file is made private.
constexpr unsigned kReadableByAll = 0644;

}  // namespace

StagedFile::StagedFile(fs::path destination, std::string_view bytes) : destination_(std::move(destination)) {
  const auto parent = destination_.parent_path().empty() ? fs::path(".") : destination_.parent_path();
  int error = 0;
  auto file = platform::TemporaryFile::create(stagingPattern(destination_), 0, error);
  if (!file) throw InputError("cannot write in " + parent.string() + ": " + std::strerror(error));
  path_ = file->path();
  file->setMode(kReadableByAll);
  error = file->write(bytes);
  // Whole on the disk before it can be moved into place.
  if (const int closing = file->close(); error == 0) error = closing;
  if (error != 0) {
    file->remove();
    throw InputError("cannot write " + path_.string() + ": " + std::strerror(error));
  }
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : destination_(std::move(other.destination_)),
      path_(std::exchange(other.path_, {})),
      placed_(std::exchange(other.placed_, false)),
      exchanged_(std::exchange(other.exchanged_, false)) {}

StagedFile::~StagedFile() {
  std::error_code ignored;
  if (!path_.empty() && !placed_) fs::remove(path_, ignored);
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
  if (placed_) {
    std::error_code error;
    fs::rename(destination_, path_, error);
    if (!error) placed_ = false;
  }
  if (exchanged_ && platform::exchangePaths(path_, destination_) == 0) {
    exchanged_ = false;
  }
}

}  // namespace make_bundle
