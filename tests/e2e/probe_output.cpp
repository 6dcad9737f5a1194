/*
 * Turns the line records of a probe run back into values: lines are picked by prefix, their rest
 * is unescaped, and the property lookup searches the result.
 */
#include "probe_output.hpp"

#include <sstream>

namespace e2e {

std::string unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      // A backslash at the very end escapes nothing and is kept.
      out += text[i + 1] == 'n' ? '\n' : text[i + 1];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string> probeValues(const std::string& out, const std::string& prefix) {
  std::vector<std::string> values;
  std::istringstream lines(out);
  const std::string head = prefix + ":";
  for (std::string line; std::getline(lines, line);) {
    // Unescaping follows the split, so an escaped line break stays inside its value.
    if (line.starts_with(head)) values.push_back(unescaped(line.substr(head.size())));
  }
  return values;
}

std::optional<std::string> probeProperty(const std::string& out, const std::string& name) {
  for (const auto& value : probeValues(out, "prop")) {
    if (value.starts_with(name + "=")) return value.substr(name.size() + 1);
  }
  return std::nullopt;
}

}  // namespace e2e
