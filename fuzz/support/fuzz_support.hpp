#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// A folder of the process's own under the temporary folder, removed with all
// it holds when the process ends normally. After a crash it stays behind in
// the temporary folder, which fuzz/run.sh makes for each run and removes.
class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A file held in memory that each input overwrites, for readers that only
// take a path: a symbolic link at linkPath leads to it.
class MemoryFile {
 public:
  explicit MemoryFile(const std::filesystem::path& linkPath);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  void replace(std::string_view bytes) const;

 private:
  int fd_;
};

// Fuzz.app in the folder, its Info.plist a memory file; the executable's
// path is what Bundle::forExecutable takes.
struct BundleFiles {
  explicit BundleFiles(const std::filesystem::path& folder);

  std::string executable;
  MemoryFile infoPlist;
};

// The pieces of the input between NUL bytes, as the arguments of a command
// line are.
std::vector<std::string> splitOnNul(const std::uint8_t* data, std::size_t size);

// Pointers to the pieces' bytes, ending with a null pointer like main's argv.
std::vector<char*> argumentVector(std::vector<std::string>& arguments);

// Ends the run as a crash, which libFuzzer keeps as a finding, when a
// property every input must have fails.
void require(bool holds, const char* property);

}  // namespace fuzz
