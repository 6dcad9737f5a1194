// make-bundle's command line: the arguments after the program name, one
// between each NUL.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "fuzz_support.hpp"
#include "model/tool_error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments = fuzz::splitOnNul(data, size);
  // The parser gets the argument layout of main, where the first entry is the program name, so the
  // input's own texts start at index 1.
  arguments.insert(arguments.begin(), "make-bundle");
  std::vector<char*> argv = fuzz::argumentVector(arguments);
  // A UsageError is a proper answer to a bad command line; any other exception leaves the function
  // and ends the run as a finding.
  try {
    const auto line = make_bundle::parseCommandLine(static_cast<int>(arguments.size()), argv.data());
    if (line.action == make_bundle::Action::make) {
      fuzz::require(line.request.destination.extension() == ".app", "a bundle to make is named NAME.app");
    }
  } catch (const make_bundle::UsageError&) {
  }
  return 0;
}
