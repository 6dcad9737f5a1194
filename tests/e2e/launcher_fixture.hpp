#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support.hpp"
#include "support/flavour.hpp"

namespace e2e {

// A bundle in a temporary folder, a home folder for the user, and a way to
// run the bundle's launcher there.
class LauncherTest : public testing::Test {
 protected:
  LauncherTest() : bundle(temp.path() / "Demo.app") {
    fs::create_directories(home());
    fs::create_directories(tmp());
    fs::create_directories(bundle.path() / "Contents/Java");
    bundle.set("CFBundleName", PlistValue::str("Demo")).set("JVMMainClassName", PlistValue::str("app.Main"));
  }

  [[nodiscard]] fs::path home() const { return temp.path() / "home"; }
  // Where the user's defaults keep a domain ("global" for the global one):
  // the XDG configuration folder, or GNUstep's defaults folder below the home.
  [[nodiscard]] fs::path defaultsDomain(const std::string& domain) const {
    if (test_support::isFlavour("gnustep")) {
      return home() / "GNUstep/Defaults" / ((domain == "global" ? "NSGlobalDomain" : domain) + ".plist");
    }
    return home() / ".config" / ((domain == "global" ? "GlobalPreferences" : domain) + ".plist");
  }
  // The user's temporary folder, so that what a launch leaves there is the
  // test's to see and goes with it.
  [[nodiscard]] fs::path tmp() const { return temp.path() / "tmp"; }

  RunResult launch(std::vector<std::string> arguments = {"--verbose"}, RunOptions options = {}) {
    options.arguments = std::move(arguments);
    options.env.emplace("HOME", home().string());
    options.env.emplace("TMPDIR", tmp().string());
    return run(bundle.executable(), options);
  }

  // A java_home stand-in that records its arguments and prints fixed output.
  void useJavaHomeScript(const std::string& standardOutput, const std::string& standardError = "") {
    bundle.writeFile("Contents/MacOS/java_home",
                     "#!/bin/sh\n"
                     "printf '%s\\n' \"$*\" >> \"" +
                         javaHomeRecord().string() +
                         "\"\n"
                         "printf '%s' '" +
                         standardOutput +
                         "'\n"
                         "printf '%s' '" +
                         standardError + "' >&2\n",
                     true);
  }

  [[nodiscard]] fs::path javaHomeRecord() const { return temp.path() / "java_home.args"; }

  // An installed JDK whose runtime is the recording stub: the release file's
  // bytes (none when absent), an executable bin/java and libjli.so in each of
  // the folders below the home.
  static void makeStubJdk(const fs::path& home, const std::optional<std::string>& release,
                          const std::vector<std::string>& libraryFolders = {"lib"}) {
    fs::create_directories(home / "bin");
    if (release) std::ofstream(home / "release") << *release;
    std::ofstream(home / "bin/java") << "#!/bin/sh\nexit 1\n";
    fs::permissions(home / "bin/java", fs::perms(0755));
    for (const auto& folder : libraryFolders) {
      fs::create_directories(home / folder);
      fs::copy_file(stubJliLibrary(), home / folder / "libjli.so");
    }
  }

  // Verbose output with the free-worded search exception reasons masked.
  static std::string masked(const std::string& out) {
    std::istringstream lines(out);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
      for (const char* search : {"JRE", "JDK"}) {
        if (line.starts_with(std::string(search) + " search exception: '")) {
          line = std::string(search) + " search exception: '...'";
        }
      }
      kept += line + "\n";
    }
    return out.ends_with('\n') || out.empty() ? kept : kept.substr(0, kept.size() - 1);
  }

  // The entries of the "Arg N: '...'" lines of verbose output, in order.
  static std::vector<std::string> loggedArguments(const std::string& out) {
    std::vector<std::string> entries;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      const auto colon = line.find(": '");
      if (!line.starts_with("Arg ") || colon == std::string::npos || !line.ends_with('\'')) continue;
      if (line.substr(4, colon - 4) != std::to_string(entries.size())) continue;
      entries.push_back(line.substr(colon + 3, line.size() - colon - 4));
    }
    return entries;
  }

  // -D options of the properties that describe the machine and the user's
  // session: *Directory, UserHome, SandboxEnabled, DarkMode and
  // LaunchModifierFlag*.
  static bool isGeneratedProperty(const std::string& entry) {
    const auto equals = entry.find('=');
    if (!entry.starts_with("-D") || equals == std::string::npos) return false;
    const std::string name = entry.substr(2, equals - 2);
    return (name.ends_with("Directory") && name.size() > 9) || name == "UserHome" || name == "SandboxEnabled" ||
           name == "DarkMode" || name.starts_with("LaunchModifierFlag");
  }

  // The launch vector without the system properties that describe the
  // machine and the user's session.
  static std::vector<std::string> withoutGeneratedProperties(const std::vector<std::string>& argv) {
    std::vector<std::string> kept;
    for (const auto& entry : argv) {
      if (!isGeneratedProperty(entry)) kept.push_back(entry);
    }
    return kept;
  }

  TemporaryFolder temp{"launcher_e2e", TemporaryFolder::Access::everyone};
  BundleBuilder bundle;
};

}  // namespace e2e
