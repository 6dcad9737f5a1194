/*
 * Reads a desktop entry into a map and runs desktop-file-validate on it, so that tests can check
 * both its values and its form.
 */
#include "desktop_entries.hpp"

#include <sstream>

#include "support/files.hpp"
#include "support/process.hpp"

namespace e2e {

namespace fs = std::filesystem;
using test_support::readFile;
using test_support::run;
using test_support::RunOptions;

std::map<std::string, std::string> desktopEntryKeys(const fs::path& file) {
  // Groups are not told apart: a key that occurs again replaces the earlier value.
  std::map<std::string, std::string> keys;
  std::istringstream lines(readFile(file));
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string value;
    for (std::size_t i = equals + 1; i < line.size(); ++i) {
      // A backslash that ends the line has nothing to escape and is kept. Otherwise the character
      // after it is consumed too, so a doubled backslash followed by s gives a backslash and an s,
      // not a space.
      if (line[i] != '\\' || i + 1 == line.size()) {
        value += line[i];
        continue;
      }
      const char escaped = line[++i];
      value += escaped == 's' ? ' ' : escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped;
    }
    keys[line.substr(0, equals)] = value;
  }
  return keys;
}

std::string validationErrors(const fs::path& entry) {
  RunOptions options;
  options.arguments = {entry.string()};
  const auto result = run("/usr/bin/desktop-file-validate", options);
  return result.status == 0 ? result.out + result.err
                            : "status " + std::to_string(result.status) + ": " + result.out + result.err;
}

}  // namespace e2e
