/*
 * Makes a hidden folder, moves it to the destination and can undo that move. placed_ records a
 * plain rename and exchanged_ a swap with an existing destination. The destructor deletes what
 * lies at path_ unless placed_ is set: the old bundle after a swap, the new one if it was never
 * moved or was taken back.
 */
#include "files/staging_folder.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "files/leftovers.hpp"
#include "model/tool_error.hpp"
#include "platform/file_moves.hpp"
#include "platform/temporary_file.hpp"

namespace make_bundle {

namespace {

std::string reason(int error) { return std::strerror(error); }

void removeQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace

StagingFolder::StagingFolder(const std::filesystem::path& destination) : destination_(destination) {
  int error = 0;
  const auto folder = platform::createTemporaryFolder(stagingPattern(destination), error);
  if (!folder) {
    const auto parent = destination.parent_path().empty() ? std::filesystem::path(".") : destination.parent_path();
    throw InputError("cannot write in " + parent.string() + ": " + reason(error));
  }
  path_ = *folder;
}

StagingFolder::~StagingFolder() {
  if (!placed_) removeQuietly(path_);
}

void StagingFolder::moveIntoPlace(bool replace) {
  // The rename itself finds out whether the destination is taken, reported as EEXIST. A separate
  // check beforehand would leave a moment for something to appear there.
  const int error = platform::renameWithoutReplacing(path_, destination_);
  if (error == 0) {
    placed_ = true;
    return;
  }
  if (error != EEXIST) throw InputError("cannot move the bundle to " + destination_.string() + ": " + reason(error));
  if (!replace) throw InputError(destination_.string() + " exists; --force replaces it");
  // After the exchange the staging path holds the old bundle, which the
  // destructor removes.
  if (const int exchange = platform::exchangePaths(path_, destination_); exchange != 0) {
    throw InputError("cannot replace " + destination_.string() + ": " + reason(exchange));
  }
  exchanged_ = true;
}

void StagingFolder::takeBack() noexcept {
  if (placed_) {
    std::error_code error;
    std::filesystem::rename(destination_, path_, error);
    // Clearing the flag hands the folder back to the destructor. If the rename fails, the flag
    // stays set and the bundle remains where it is.
    if (!error) placed_ = false;
  }
  // Swapping the same two paths a second time restores both.
  if (exchanged_ && platform::exchangePaths(path_, destination_) == 0) {
    exchanged_ = false;
  }
}

}  // namespace make_bundle
