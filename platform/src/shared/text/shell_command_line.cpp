#include <string>
#include <vector>

#include "platform/privileges.hpp"

namespace platform {

std::string shellCommandLine(const std::vector<std::string>& words) {
  // Inside single quotes the shell interprets nothing; a quote of the word
  // itself closes the quoting, adds an escaped quote and reopens it.
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += '\'';
    for (const char c : word) {
      if (c == '\'') {
        line += "'\\''";
      } else {
        line += c;
      }
    }
    line += '\'';
  }
  return line;
}

}  // namespace platform
