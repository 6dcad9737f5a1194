// What the end-to-end tests share: the test support library, the built
// artefacts, bundles to launch and what the probe and the stub runtime
// report.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "artefacts.hpp"
#include "bundle_builder.hpp"
#include "probe_output.hpp"
#include "stub_calls.hpp"
#include "support/files.hpp"
#include "support/flavour.hpp"
#include "support/plist_writer.hpp"
#include "support/process.hpp"
#include "support/temporary_folder.hpp"
#include "support/virtual_display.hpp"

namespace e2e {

namespace fs = std::filesystem;
using namespace test_support;

// GNUstep's Foundation takes the process's arguments, its own path first, as
// text when it loads, and no Foundation call works in a process whose
// arguments are not UTF-8 (the tests' locale); Linux's back end takes bytes.
inline bool argumentsMustBeText() { return test_support::isFlavour("gnustep"); }

// The name of the launcher's alert window: the program's name on GTK, while
// GNUstep titles an alert panel after its style and gives the program's name
// to its application icon window instead.
inline std::string alertWindowName() { return test_support::isFlavour("gnustep") ? "^Critical$" : "^launcher$"; }

// Standard error without what GNUstep's X11 back end logs of its own under a
// display without a window manager ("Failed to determine offsets for style").
inline std::string withoutDisplayNoise(const std::string& err) {
  std::string kept;
  for (std::size_t start = 0; start < err.size();) {
    const std::size_t end = std::min(err.find('\n', start), err.size() - 1);
    const std::string_view line(err.data() + start, end - start + 1);
    if (line.find("] Failed to determine offsets for style ") == std::string_view::npos) kept += line;
    start = end + 1;
  }
  return kept;
}

// Whether the bytes are well-formed UTF-8.
inline bool isUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80            ? 1
                               : (lead >> 5U) == 0x6  ? 2
                               : (lead >> 4U) == 0xe  ? 3
                               : (lead >> 3U) == 0x1e ? 4
                                                      : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0U) != 0x80U) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace e2e
