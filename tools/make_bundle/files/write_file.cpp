/*
 * Wraps two platform calls that return an error number, zero for success: one failure becomes an
 * exception, the other a std::error_code.
 */
#include "files/write_file.hpp"

#include <cstring>
#include <string>

#include "model/tool_error.hpp"
#include "platform/file_copy.hpp"
#include "platform/file_write.hpp"

namespace make_bundle {

namespace {

constexpr unsigned kWrittenFileMode = 0644;

}  // namespace

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  if (const int error = platform::writeFile(file, bytes, kWrittenFileMode); error != 0) {
    throw InputError("cannot write " + file.string() + ": " + std::strerror(error));
  }
}

void copyFile(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error) {
  // Cleared first, so that a failure left in the caller's variable is not taken for one of this
  // copy.
  error.clear();
  if (const int result = platform::copyRegularFile(from, to); result != 0)
    error.assign(result, std::generic_category());
}

}  // namespace make_bundle
