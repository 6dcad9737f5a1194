/*
 * Recognises leftovers by name alone: a dot, the destination's file name, another dot and six
 * letters or digits, so App.app matches .App.app.aB3xY9. Matches are collected, sorted and then
 * deleted with all they contain.
 */
#include "leftovers.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

// The random part mkdtemp and mkostemp put in place of XXXXXX.
constexpr std::size_t kRandomPart = 6;

bool isLeftoverName(const std::string& name, const std::string& prefix) {
  return name.size() == prefix.size() + kRandomPart && name.starts_with(prefix) &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

}  // namespace

std::vector<fs::path> removeLeftovers(const fs::path& destination) {
  // A bare name such as "App.app" has an empty parent path, which cannot be iterated.
  const auto parent = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
  const std::string prefix = "." + destination.filename().string() + ".";
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::directory_iterator entry(parent, error), end; !error && entry != end; entry.increment(error)) {
    // Deletion waits until the scan is over, since removing entries during it could affect what
    // the iterator still shows.
    if (isLeftoverName(entry->path().filename().string(), prefix)) found.push_back(entry->path());
  }
  std::sort(found.begin(), found.end());
  std::vector<fs::path> removed;
  for (const auto& path : found) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
    // An entry that cannot be removed is left out of the result and does not stop the others.
    if (!ignored) removed.push_back(path);
  }
  return removed;
}

}  // namespace make_bundle
