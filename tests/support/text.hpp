#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

// The text with every occurrence of from replaced by to; what to puts in is
// not scanned again.
std::string replaced(std::string text, std::string_view from, std::string_view to);

// The text with each name of the table ("{in}", "{out}", …) replaced by its
// value, in table order.
std::string substituted(std::string text, const std::vector<std::pair<std::string, std::string>>& names);

}  // namespace test_support
