/*
 * Picks the one line of a program's captured output that best explains a failure. causeLine reads
 * from the top and stops at the first cause it recognises, while lastMessageLine looks only at the
 * end of the file. Both give an empty string for a file that cannot be opened.
 */
#include "archive/java_output.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>

namespace make_bundle {

namespace {

constexpr std::streamoff kTailBytes = 64 * 1024;

// "java.lang.IllegalStateException: …", "java.lang.module.FindException: …",
// "Caused by: java.lang.ClassNotFoundException: …": a throwable's name,
// with its package, leads the line.
bool isThrowableLine(std::string_view line) {
  if (line.starts_with("Caused by: ")) line.remove_prefix(11);
  // A throwable without a message has no ": ", so the whole line is taken as its name.
  const std::string_view name = line.substr(0, line.find(": "));
  const bool nameChars = std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '.' || c == '_' || c == '$';
  });
  // The dot keeps the launcher's "Error: …" from passing as a throwable, which would make
  // causeLine return it without the exception on the next line.
  return nameChars && name.find('.') != std::string_view::npos &&
         (name.ends_with("Exception") || name.ends_with("Error"));
}

}  // namespace

std::string causeLine(const std::filesystem::path& output) {
  std::ifstream in(output, std::ios::binary);
  std::string cause;
  bool crashed = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (crashed) {
      // The crash report's path follows on the line after its heading.
      if (line.find("hs_err") != std::string::npos) {
        // "# /tmp/hs_err_pid7.log" is reported as "/tmp/hs_err_pid7.log".
        return cause + ", its report: " + line.substr(line.find_first_not_of("# "));
      }
      continue;
    }
    // A cause set here is an "Error" heading from the line just before, so this one line settles
    // the result.
    if (!cause.empty()) return isThrowableLine(line) ? cause + ": " + line : cause;
    if (line.find("A fatal error has been detected") != std::string::npos) {
      cause = "the runtime crashed";
      crashed = true;
    } else if (line.find("Exception in thread \"") != std::string::npos || isThrowableLine(line)) {
      return line;
    } else if (line.starts_with("Error: ") || line.starts_with("Error occurred during")) {
      // The exception, when there is one, is on the next line.
      cause = line;
    }
  }
  // Also reached when the heading was the last line or a crash named no report.
  return cause;
}

std::string lastMessageLine(const std::filesystem::path& output) {
  std::ifstream in(output, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  // Opening at the end made tellg the size: 100000 bytes are read from 34464.
  in.seekg(size > kTailBytes ? size - kTailBytes : 0);
  std::stringstream tail;
  tail << in.rdbuf();
  std::string found;
  for (std::string line; std::getline(tail, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() != ' ' && line.front() != '\t') found = line;
  }
  return found;
}

}  // namespace make_bundle
