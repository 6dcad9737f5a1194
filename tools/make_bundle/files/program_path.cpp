#include "files/program_path.hpp"

#include <chrono>
#include <string_view>
#include <system_error>

#include "model/tool_error.hpp"
#include "platform/environment.hpp"
#include "platform/exception.hpp"
#include "platform/file_status.hpp"
#include "platform/process.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

std::optional<fs::path> findOnPath(const std::string& program) {
  const std::string path = platform::environmentVariable("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
  std::string_view folders = path;
  while (!folders.empty()) {
    const auto end = std::min(folders.find(':'), folders.size());
    const fs::path folder(folders.substr(0, end));
    folders.remove_prefix(std::min(end + 1, folders.size()));
    if (folder.is_relative()) continue;
    const fs::path candidate = folder / program;
    std::error_code error;
    if (platform::mayExecute(candidate) && fs::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

fs::path requireOnPath(const std::string& program, const std::string& debianPackage) {
  if (auto found = findOnPath(program)) return *found;
  throw InputError(program + " is not installed (Debian: apt-get install " + debianPackage + ")");
}

std::string runTool(const fs::path& program, const std::vector<std::string>& arguments, const std::string& doing) {
  // Packing a runtime of a few hundred megabytes takes minutes on a slow
  // machine; a tool hanging for longer is killed.
  constexpr std::chrono::minutes kLongest{30};
  platform::ProcessOutput result;
  try {
    // Lossy: a tool's message naming a file whose name is not UTF-8 is kept.
    result =
        platform::runProcess(program.string(), arguments, {.streamBytes = std::size_t{16} << 20U, .total = kLongest},
                             platform::OutputDecoding::lossy);
  } catch (const platform::Exception& e) {
    throw InputError(program.filename().string() + " failed " + doing + ": " + e.reason());
  }
  if (result.exitStatus == 0) return result.standardOutput;
  std::string said = result.standardError.empty() ? result.standardOutput : result.standardError;
  while (!said.empty() && said.back() == '\n') said.pop_back();
  // The last lines say why; a tool's warnings before them do not.
  constexpr int kLinesKept = 3;
  std::size_t from = said.size();
  for (int lines = 0; lines < kLinesKept && from > 0; ++lines) {
    const auto newline = said.rfind('\n', from - 1);
    from = newline == std::string::npos ? 0 : newline;
  }
  said = said.substr(from == 0 ? 0 : from + 1);
  throw InputError(program.filename().string() + " failed " + doing + " (status " + std::to_string(result.exitStatus) +
                   ")" + (said.empty() ? "" : ":\n" + said));
}

}  // namespace make_bundle
