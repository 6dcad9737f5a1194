// What the tests of make-bundle's bundles share: the tool, a folder for the
// bundles with a home folder and the machine's JDK, and the Info.plist they
// get.
#pragma once

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support.hpp"
#include "tool_support.hpp"

namespace e2e {

inline const fs::path kTool = MAKE_BUNDLE_BINARY;

// A 1x1 PNG image.
inline const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06"
    "\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x00\x05\x00"
    "\x01\xff\x89\x99\x3d\x1d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70);

// The Info.plist entries under these keys, as XML that plistBytes of the
// expected entries matches.
inline std::string infoEntries(const fs::path& bundle, const std::vector<std::string>& keys) {
  const std::string bytes = readFile(bundle / "Contents/Info.plist");
  plist_t root = nullptr;
  plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  plist_t subset = plist_new_dict();
  for (const auto& key : keys) {
    if (plist_t item = root != nullptr ? plist_dict_get_item(root, key.c_str()) : nullptr) {
      plist_dict_set_item(subset, key.c_str(), plist_copy(item));
    }
  }
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(subset, &xml, &length);
  std::string text(xml, length);
  std::free(xml);
  plist_free(subset);
  if (root != nullptr) plist_free(root);
  return text;
}

// A folder for the bundles, a home folder for the user, and the machine's
// JDK where the bundle's java_home scans for installed ones.
class MakeBundle : public testing::Test {
 protected:
  MakeBundle() {
    fs::create_directories(home());
    fs::create_directories(tmp());
    scannedJdks(temp.path());
  }

  [[nodiscard]] fs::path home() const { return temp.path() / "home"; }
  [[nodiscard]] fs::path tmp() const { return temp.path() / "tmp"; }
  [[nodiscard]] fs::path out() const { return temp.path() / "out"; }
  [[nodiscard]] fs::path app() const { return out() / "Probe.app"; }

  // What a started bundle needs: a home, a temporary folder, the JDK. The
  // tool's training runs launch the bundle as users do.
  [[nodiscard]] RunOptions launchOptions() const {
    RunOptions options;
    options.env.emplace("HOME", home().string());
    options.env.emplace("TMPDIR", tmp().string());
    options.env.emplace("JAVA_HOME_SCAN_DIRS", (temp.path() / "jvm").string());
    return options;
  }

  RunResult make(const std::vector<std::string>& arguments,
                 const std::map<std::string, std::optional<std::string>>& env = {}) {
    fs::create_directories(out());
    RunOptions options = launchOptions();
    options.arguments = arguments;
    // jlink, its image's class-data archive and jdeps take over a minute on
    // a loaded machine.
    options.timeoutSeconds = 600;
    for (const auto& [name, value] : env) options.env[name] = value;
    return run(kTool, options);
  }

  RunResult launch(const std::string& executable = "launcher") {
    return run(app() / "Contents/MacOS" / executable, launchOptions());
  }

  TemporaryFolder temp;
};

}  // namespace e2e
