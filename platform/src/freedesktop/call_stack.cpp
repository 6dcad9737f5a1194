#include "platform/call_stack.hpp"

#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace platform {
namespace {

constexpr int kMaximumFrames = 128;

struct FreeSymbols {
  void operator()(char** symbols) const noexcept { std::free(symbols); }
};

std::string quoted(const std::string& text) {
  std::string result = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') result += '\\';
    result += c;
  }
  return result + "\"";
}

}  // namespace

std::vector<std::string> callStackSymbols() {
  std::array<void*, kMaximumFrames> frames{};
  const int count = ::backtrace(frames.data(), kMaximumFrames);
  const std::unique_ptr<char*, FreeSymbols> symbols(::backtrace_symbols(frames.data(), count));
  std::vector<std::string> lines;
  if (!symbols) return lines;
  // The first frame is this function.
  for (int index = 1; index < count; ++index) lines.emplace_back(symbols.get()[index]);
  return lines;
}

std::string arrayDescription(const std::vector<std::string>& elements) {
  std::string description = "(";
  for (std::size_t index = 0; index < elements.size(); ++index) {
    description += index == 0 ? "\n    " : ",\n    ";
    description += quoted(elements[index]);
  }
  return description + "\n)";
}

}  // namespace platform
