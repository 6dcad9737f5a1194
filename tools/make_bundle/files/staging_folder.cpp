#include "files/staging_folder.hpp"

#include <fcntl.h>
#include <stdio.h>  // NOLINT(modernize-deprecated-headers): renameat2 is declared here only

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "files/leftovers.hpp"
#include "model/tool_error.hpp"

namespace make_bundle {

namespace {

std::string reason(int error) { return std::strerror(error); }

void removeQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace

StagingFolder::StagingFolder(const std::filesystem::path& destination) : destination_(destination) {
  const std::string pattern = stagingPattern(destination);
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    const auto parent = destination.parent_path().empty() ? std::filesystem::path(".") : destination.parent_path();
    throw InputError("cannot write in " + parent.string() + ": " + reason(errno));
  }
  path_ = buffer.data();
}

StagingFolder::~StagingFolder() {
  if (!placed_) removeQuietly(path_);
}

void StagingFolder::moveIntoPlace(bool replace) {
  if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, destination_.c_str(), RENAME_NOREPLACE) == 0) {
    placed_ = true;
    return;
  }
  if (errno != EEXIST) throw InputError("cannot move the bundle to " + destination_.string() + ": " + reason(errno));
  if (!replace) throw InputError(destination_.string() + " exists; --force replaces it");
  // After the exchange the staging path holds the old bundle, which the
  // destructor removes.
  if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, destination_.c_str(), RENAME_EXCHANGE) != 0) {
    throw InputError("cannot replace " + destination_.string() + ": " + reason(errno));
  }
  exchanged_ = true;
}

void StagingFolder::takeBack() noexcept {
  if (placed_ && rename(destination_.c_str(), path_.c_str()) == 0) placed_ = false;
  if (exchanged_ && renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, destination_.c_str(), RENAME_EXCHANGE) == 0) {
    exchanged_ = false;
  }
}

}  // namespace make_bundle
