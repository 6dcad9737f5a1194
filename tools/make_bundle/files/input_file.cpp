#include "files/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "model/tool_error.hpp"

namespace make_bundle {

namespace {

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& path, const std::string& what) : path_(path), what_(what) {
  const auto refuse = [&](const std::string& why) {
    throw InputError("cannot read " + what + " " + path.string() + ": " + why);
  };
  struct stat status {};
  // Looked at before it is opened: a socket cannot be, and a FIFO opened
  // even without blocking would hold a writer back.
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) refuse("it is " + kindOf(status.st_mode));
  file_ = platform::detail::FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file_.get() < 0 || ::fstat(file_.get(), &status) != 0) refuse(std::strerror(errno));
  // Replaced between the two looks.
  if (!S_ISREG(status.st_mode)) refuse("it is " + kindOf(status.st_mode));
  size_ = static_cast<std::uint64_t>(status.st_size);
}

std::string InputFile::read(std::uint64_t offset, std::size_t length) const {
  if (offset >= size_) return {};
  if (length > size_ - offset) length = static_cast<std::size_t>(size_ - offset);
  std::string bytes(length, '\0');
  std::size_t done = 0;
  while (done < length) {
    const ssize_t count = ::pread(file_.get(), bytes.data() + done, length - done, static_cast<off_t>(offset + done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) throw InputError("cannot read " + what_ + " " + path_.string() + ": " + std::strerror(errno));
    // The file shrank while it was read.
    if (count == 0) break;
    done += static_cast<std::size_t>(count);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace make_bundle
