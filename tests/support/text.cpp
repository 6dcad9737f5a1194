/*
 * Replaces text from left to right; substituted chains the passes, so later names also match
 * inside values already put in.
 */
#include "support/text.hpp"

namespace test_support {

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  // An empty from is found at every position, so the loop would never end.
  if (from.empty()) return text;
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string substituted(std::string text, const std::vector<std::pair<std::string, std::string>>& names) {
  for (const auto& [name, value] : names) text = replaced(std::move(text), name, value);
  return text;
}

}  // namespace test_support
