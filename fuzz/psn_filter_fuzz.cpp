// The launcher's arguments, one between each NUL, through the process
// serial number filter of a bundle with IgnorePSN.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "launch_state.hpp"
#include "platform/bundle.hpp"
#include "program_arguments.hpp"

namespace {

// "-psn_", one digit, "_", one or more digits: told apart here without the
// filter's code.
bool isSerialNumber(const std::string& argument) {
  if (argument.size() < 8 || argument.compare(0, 5, "-psn_") != 0) return false;
  if (argument[5] < '0' || argument[5] > '9' || argument[6] != '_') return false;
  return argument.find_first_not_of("0123456789", 7) == std::string::npos;
}

BundleConfiguration ignoringSerialNumbers(const fuzz::BundleFiles& files) {
  files.infoPlist.replace("<plist><dict><key>IgnorePSN</key><true/></dict></plist>");
  return platform::Bundle::forExecutable(files.executable);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder folder;
  static const fuzz::BundleFiles files(folder.path());
  static const BundleConfiguration bundle = ignoringSerialNumbers(files);

  std::vector<std::string> arguments = fuzz::splitOnNul(data, size);
  std::vector<char*> argv = fuzz::argumentVector(arguments);
  LaunchState state{.bundle = bundle};
  prepareProgramArguments(state, static_cast<int>(arguments.size()), argv.data());

  std::vector<char*> expected;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (!isSerialNumber(arguments[i])) expected.push_back(argv[i]);
  }
  fuzz::require(state.programArguments == expected, "exactly the serial numbers are left out, the rest passed on");
  return 0;
}
