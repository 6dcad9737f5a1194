// What the tests of make-bundle's bundles share: the tool, a folder for the
// bundles with a home folder and the machine's JDK, the Info.plist they get,
// and the runs the tool refuses.
#pragma once

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support.hpp"
#include "support/text.hpp"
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

// A variable's value, or nullopt to remove it.
using Environment = std::map<std::string, std::optional<std::string>>;

// Every file, folder and link below the folder with what it holds (a large
// file's size only); nothing when the folder is missing.
inline std::map<std::string, std::string> folderTree(const fs::path& folder) {
  constexpr std::size_t kShown = 100;
  std::map<std::string, std::string> files;
  if (!fs::exists(fs::symlink_status(folder))) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      files[name] = "folder";
    } else if (!entry.is_regular_file()) {
      files[name] = "special";
    } else {
      const std::string bytes = readFile(entry.path());
      files[name] = bytes.size() <= kShown ? bytes : std::to_string(bytes.size()) + " bytes";
    }
  }
  return files;
}

// A run the tool must refuse, as one row of a table. Its texts name paths as
// the table's fixture says ({in}, {out}, {jar}, …).
struct RefusedCase {
  const char* name;
  std::vector<std::string> arguments;  // among those the fixture gives every row
  int status;                          // 1, or 2 for a command line refused, with the hint at --help
  const char* message;                 // on standard error after "make-bundle: "
  // Makes the row's input first, at the path the fixture gives; it may skip
  // the row.
  std::function<void(const fs::path&)> prepare = {};
  Environment env = {};  // over the fixture's
};

inline void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// How a table's fixture runs its rows, and what none of them may change.
struct Refusals {
  // The tool with these arguments, its environment changed as given.
  std::function<RunResult(const std::vector<std::string>&, const Environment&)> make;
  std::vector<std::pair<std::string, std::string>> names;  // for test_support::substituted
  std::vector<std::string> leading = {};                   // the arguments before the row's
  std::vector<std::string> trailing = {};                  // and after them
  fs::path prepared = {};                                  // given to the row's prepare step
  // Folders that must hold after the run what they held before, the output
  // folder first: nothing, when it held nothing.
  std::vector<fs::path> unchanged = {};
  bool messagePart = false;  // the row's message is a part of standard error, not all of it
  // Whether the tool may have said its first steps on standard output before
  // it refused; else it says nothing there.
  bool afterSteps = false;
};

// Runs the row as the fixture says: it ends with its status and one message
// on standard error, and leaves the folders as they were.
inline void expectRefused(const RefusedCase& c, const Refusals& refusals) {
  const auto substituted = [&](std::string text) { return test_support::substituted(std::move(text), refusals.names); };
  if (c.prepare) {
    c.prepare(refusals.prepared);
    if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) return;
  }
  std::vector<std::map<std::string, std::string>> before;
  for (const auto& folder : refusals.unchanged) before.push_back(folderTree(folder));
  std::vector<std::string> arguments;
  for (const auto* part : {&refusals.leading, &c.arguments, &refusals.trailing}) {
    for (const auto& argument : *part) arguments.push_back(substituted(argument));
  }
  Environment env;
  for (const auto& [name, value] : c.env) env[name] = value ? std::optional(substituted(*value)) : value;
  const auto result = refusals.make(arguments, env);
  EXPECT_EQ(result.status, c.status) << result.err;
  const std::string message = substituted(c.message);
  if (refusals.messagePart) {
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
  } else {
    const std::string hint = c.status == 2 ? "Try 'make-bundle --help' for more information.\n" : "";
    EXPECT_EQ(result.err, "make-bundle: " + message + "\n" + hint);
  }
  if (!refusals.afterSteps) {
    EXPECT_EQ(result.out, "");
  }
  for (std::size_t i = 0; i < refusals.unchanged.size(); ++i) {
    EXPECT_EQ(folderTree(refusals.unchanged[i]), before[i]) << refusals.unchanged[i];
  }
}

}  // namespace e2e
