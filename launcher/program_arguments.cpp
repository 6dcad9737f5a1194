/*
 * Sets the launch's program arguments from the given pointers and, when the bundle asks for it,
 * drops process serial numbers.
 */
#include "program_arguments.hpp"

#include <algorithm>
#include <string_view>

namespace {

// "-psn_", one digit, "_", one or more digits.
bool isProcessSerialNumber(const char* argument) {
  if (argument == nullptr) return false;
  const std::string_view text(argument);
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // The size check comes first: it guards the two indexes and demands a final digit, so "-psn_0_"
  // stays.
  return text.size() >= 8 && text.starts_with("-psn_") && isDigit(text[5]) && text[6] == '_' &&
         std::all_of(text.begin() + 7, text.end(), isDigit);
}

}  // namespace

void prepareProgramArguments(LaunchState& state, int argc, char** argv) {
  state.programArguments.clear();
  if (argv != nullptr && argc > 0) state.programArguments.assign(argv, argv + argc);
  if (state.bundle.ignoresProcessSerialNumbers()) {
    std::erase_if(state.programArguments, isProcessSerialNumber);
  }
}
