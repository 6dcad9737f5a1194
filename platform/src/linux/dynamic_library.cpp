#include "platform/dynamic_library.hpp"

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "file_descriptor.hpp"
#include "loadable_library.hpp"
#include "small_file.hpp"

namespace platform {
namespace {

using detail::FileDescriptor;
using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

bool readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  auto* bytes = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// The ELF header of a regular file.
bool readHeader(const char* path, FileDescriptor& file, Header& header, std::uint64_t& size) {
  detail::RegularFile opened = detail::openRegularFile(path);
  file = std::move(opened.file);
  size = opened.size;
  return file.get() >= 0 && readAt(file.get(), &header, sizeof header, 0) &&
         std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0;
}

// Class, byte order and machine of the running program, which a library
// must share to be loaded into it.
struct Architecture {
  unsigned char elfClass = 0;
  unsigned char byteOrder = 0;
  std::uint16_t machine = 0;
  bool operator==(const Architecture&) const = default;
};

Architecture architectureOf(const Header& header) {
  return {header.e_ident[EI_CLASS], header.e_ident[EI_DATA], header.e_machine};
}

const Architecture& runningArchitecture() {
  static const Architecture running = [] {
    FileDescriptor file;
    Header header{};
    std::uint64_t size = 0;
    return readHeader("/proc/self/exe", file, header, size) ? architectureOf(header) : Architecture{};
  }();
  return running;
}

bool within(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

}  // namespace

// The loader maps a library's segments straight from its file: a file that
// ends before its segments do makes the process fault inside the loader
// instead of failing the load, so such a file is refused beforehand.
bool detail::isLoadableLibrary(const std::string& path) {
  FileDescriptor file;
  Header header{};
  std::uint64_t size = 0;
  if (!readHeader(path.c_str(), file, header, size)) return false;
  if (architectureOf(header) != runningArchitecture() || header.e_type != ET_DYN) return false;
  if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0) return false;
  const std::uint64_t tableSize = std::uint64_t{header.e_phnum} * sizeof(ProgramHeader);
  if (!within(header.e_phoff, tableSize, size)) return false;
  std::vector<ProgramHeader> segments(header.e_phnum);
  if (!readAt(file.get(), segments.data(), tableSize, header.e_phoff)) return false;
  for (const ProgramHeader& segment : segments) {
    if ((segment.p_type == PT_LOAD || segment.p_type == PT_DYNAMIC) &&
        !within(segment.p_offset, segment.p_filesz, size)) {
      return false;
    }
  }
  return true;
}

const char* runtimeLibraryName() { return "libjli.so"; }

// Java's browser plug-in was made for macOS and Windows only.
std::optional<std::string> browserPluginRuntimeHome() { return std::nullopt; }

}  // namespace platform
