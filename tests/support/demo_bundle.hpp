// Bundles for the unit tests, their Info.plist written as text so that a
// test can put in any entry, broken ones too.
#pragma once

#include <string>

#include "support/temporary_folder.hpp"

namespace test_support {

// An XML property list of a dictionary with these entries.
inline std::string plist(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}

// Demo.app in the folder, with an Info.plist of these entries and an empty
// executable; returns the executable's path.
inline std::string writeDemoBundle(const TemporaryFolder& folder, const std::string& entries) {
  folder.write("Demo.app/Contents/Info.plist", plist(entries));
  return folder.write("Demo.app/Contents/MacOS/launcher", "");
}

}  // namespace test_support
