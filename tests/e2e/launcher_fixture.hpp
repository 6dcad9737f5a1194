#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "support.hpp"

namespace e2e {

// A bundle in a temporary folder, a home folder for the user, and a way to
// run the bundle's launcher there.
class LauncherTest : public testing::Test {
 protected:
  LauncherTest() : bundle(temp.path() / "Demo.app") {
    fs::create_directories(home());
    fs::create_directories(bundle.path() / "Contents/Java");
    bundle.set("CFBundleName", PlistValue::str("Demo")).set("JVMMainClassName", PlistValue::str("app.Main"));
  }

  [[nodiscard]] fs::path home() const { return temp.path() / "home"; }

  RunResult launch(std::vector<std::string> arguments = {"--verbose"}, RunOptions options = {}) {
    options.arguments = std::move(arguments);
    options.env.emplace("HOME", home().string());
    return run(bundle.executable(), options);
  }

  // A java_home stand-in that records its arguments and prints fixed output.
  void useJavaHomeScript(const std::string& standardOutput, const std::string& standardError = "") {
    bundle.writeFile("Contents/MacOS/java_home",
                     "#!/bin/sh\n"
                     "printf '%s\\n' \"$*\" >> \"" + javaHomeRecord().string() + "\"\n"
                     "printf '%s' '" + standardOutput + "'\n"
                     "printf '%s' '" + standardError + "' >&2\n",
                     true);
  }

  [[nodiscard]] fs::path javaHomeRecord() const { return temp.path() / "java_home.args"; }

  // Verbose output with the free-worded search exception reasons masked.
  static std::string masked(const std::string& out) {
    static const std::regex reason("(JRE|JDK) search exception: '[^\\n]*'");
    return std::regex_replace(out, reason, "$1 search exception: '...'");
  }

  // The launch vector without the system properties that describe the
  // machine and the user's session.
  static std::vector<std::string> withoutGeneratedProperties(const std::vector<std::string>& argv) {
    static const std::regex generated(
        "-D(\\w+Directory|UserHome|SandboxEnabled|DarkMode|LaunchModifierFlag\\w*)=.*");
    std::vector<std::string> kept;
    for (const auto& entry : argv) {
      if (!std::regex_match(entry, generated)) kept.push_back(entry);
    }
    return kept;
  }

  TempDir temp;
  BundleBuilder bundle;
};

}  // namespace e2e
