/*
 * Gives fuzz targets file paths whose content lives in memory, and aborts when setup fails or a
 * property breaks. A MemoryFile links its path to a memfd, so replace swaps the bytes for each
 * input while the path stays the same. splitOnNul and argumentVector turn one input into
 * argv-style arguments.
 */
#include "fuzz_support.hpp"

#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace fuzz {

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::perror(what.c_str());
  std::abort();
}

}  // namespace

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "fuzz.XXXXXX").string();
  // mkdtemp overwrites the X's in place, so pattern holds the real path only afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp " + pattern);
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

MemoryFile::MemoryFile(const std::filesystem::path& linkPath)
    : fd_(::memfd_create(linkPath.filename().c_str(), MFD_CLOEXEC)) {
  if (fd_ < 0) fail("memfd_create");
  std::filesystem::create_directories(linkPath.parent_path());
  // /proc/self resolves in the process that opens the link, so it works only while fd_ is open
  // there.
  std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(fd_), linkPath);
}

MemoryFile::~MemoryFile() { ::close(fd_); }

void MemoryFile::replace(std::string_view bytes) const {
  // Without this, a shorter input would keep the tail of a longer one before it.
  if (::ftruncate(fd_, 0) != 0) fail("ftruncate");
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::pwrite(fd_, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
    if (count <= 0) fail("pwrite");
    written += static_cast<std::size_t>(count);
  }
}

BundleFiles::BundleFiles(const std::filesystem::path& folder)
    : executable((folder / "Fuzz.app/Contents/MacOS/launcher").string()),
      infoPlist(folder / "Fuzz.app/Contents/Info.plist") {}

// Starting with one piece makes empty input give one empty string; a, NUL, NUL, b gives "a", "",
// "b".
std::vector<std::string> splitOnNul(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      pieces.emplace_back();
    } else {
      pieces.back() += static_cast<char>(data[i]);
    }
  }
  return pieces;
}

// The pointers alias the strings, so arguments must outlive the result unchanged in size.
std::vector<char*> argumentVector(std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: property broken: %s\n", property);
  std::abort();
}

}  // namespace fuzz
