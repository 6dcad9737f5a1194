/*
 * File helpers for the tests: whole files read and written as bytes, folders listed, and mount
 * points looked up in the kernel's list.
 */
#include "support/files.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // For a file that did not open this inserts nothing, which leaves the text empty.
  text << in.rdbuf();
  return text.str();
}

void writeBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  // Without this a missing folder would make directory_iterator throw.
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so tests could not compare the names unsorted.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> mountsBelow(const fs::path& folder) {
  std::vector<std::string> found;
  std::ifstream in("/proc/self/mountinfo");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint;
    fields >> id >> parent >> device >> root >> mountPoint;
    // The slash keeps out the folder itself and neighbours that share its beginning, such as
    // /tmp/ab for /tmp/a.
    if (mountPoint.starts_with(folder.string() + "/")) found.push_back(mountPoint);
  }
  return found;
}

}  // namespace test_support
