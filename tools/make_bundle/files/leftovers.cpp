/*
 * Names the hidden entries a run makes beside a destination and removes those that earlier runs
 * left there. The pattern handed out and the test for leftovers share one prefix, so they stay in
 * step.
 */
#include "files/leftovers.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/file_status.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTag = ".make-bundle-";
constexpr std::string_view kRandomPart = "XXXXXX";

// A bare name such as "app" has an empty parent path, which here means the current folder.
fs::path parentOf(const fs::path& destination) {
  return destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
}

std::string hiddenPrefix(const fs::path& destination) {
  return "." + destination.filename().string() + std::string(kTag);
}

// For the destination "app", ".app.make-bundle-a1B2c3" matches: the prefix, then exactly six
// letters or digits. The length is tested first, so the iterator offset below stays within the
// name.
bool isLeftoverName(const std::string& name, const std::string& prefix) {
  return name.size() == prefix.size() + kRandomPart.size() && name.starts_with(prefix) &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Made by this user: a hidden entry of someone else's in a shared folder is
// not this run's to remove.
bool ownedByUs(const fs::path& path) {
  const auto status = platform::fileStatus(path, false);
  return status && status->owner == platform::effectiveUserId();
}

}  // namespace

std::string stagingPattern(const fs::path& destination) {
  return (parentOf(destination) / (hiddenPrefix(destination) + std::string(kRandomPart))).string();
}

std::vector<fs::path> removeLeftovers(const fs::path& destination) {
  const std::string prefix = hiddenPrefix(destination);
  std::vector<fs::path> found;
  std::error_code error;
  // Matches are collected before anything is deleted, so the folder does not change under the
  // iterator. An error ends the search with what was found so far.
  for (fs::directory_iterator entry(parentOf(destination), error), end; !error && entry != end;
       entry.increment(error)) {
    if (isLeftoverName(entry->path().filename().string(), prefix) && ownedByUs(entry->path())) {
      found.push_back(entry->path());
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<fs::path> removed;
  for (const auto& path : found) {
    // An entry that cannot be removed is left out of the result and does not stop the others.
    std::error_code ignored;
    fs::remove_all(path, ignored);
    if (!ignored) removed.push_back(path);
  }
  return removed;
}

}  // namespace make_bundle
