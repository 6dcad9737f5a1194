#include "files/input_file.hpp"

#include <cstring>

#include "model/tool_error.hpp"
#include "platform/file_status.hpp"

namespace make_bundle {

namespace {

using Kind = platform::FileStatus::Kind;

std::string kindOf(Kind kind) {
  switch (kind) {
    case Kind::folder:
      return "a folder";
    case Kind::fifo:
      return "a FIFO";
    case Kind::socket:
      return "a socket";
    case Kind::device:
      return "a device";
    default:
      return "not a regular file";
  }
}

[[noreturn]] void refuse(const std::filesystem::path& path, const std::string& what, const std::string& why) {
  throw InputError("cannot read " + what + " " + path.string() + ": " + why);
}

platform::ReadableFile opened(const std::filesystem::path& path, const std::string& what) {
  // Looked at before it is opened: a socket cannot be, and a FIFO opened
  // even without blocking would hold a writer back.
  if (const auto status = platform::fileStatus(path); status && status->kind != Kind::regular) {
    refuse(path, what, "it is " + kindOf(status->kind));
  }
  platform::ReadableFile file(path);
  if (!file.isOpen()) refuse(path, what, std::strerror(file.error()));
  // Replaced between the two looks.
  if (file.status().kind != Kind::regular) refuse(path, what, "it is " + kindOf(file.status().kind));
  return file;
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& path, const std::string& what)
    : path_(path), what_(what), file_(opened(path, what)) {}

std::string InputFile::read(std::uint64_t offset, std::size_t length) const {
  const std::uint64_t size = file_.status().size;
  if (offset >= size) return {};
  if (length > size - offset) length = static_cast<std::size_t>(size - offset);
  std::string bytes(length, '\0');
  std::size_t done = 0;
  // Fewer bytes than asked where the file shrank while it was read.
  if (const int error = file_.read(offset, bytes.data(), length, done); error != 0) {
    throw InputError("cannot read " + what_ + " " + path_.string() + ": " + std::strerror(error));
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace make_bundle
