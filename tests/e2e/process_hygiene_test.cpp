#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include "java_app_fixture.hpp"

namespace e2e {
namespace {

// The launcher runs the JVM in its own process, so whatever it leaves behind
// (an open file, a changed signal, an environment variable) the application
// inherits. The same probe started by plain java with the same class path,
// environment and signals is the measure.
class ProcessHygiene : public JavaApp {
 protected:
  ProcessHygiene() {
    addJar("probe.jar", java() / "probe.jar");
    // A java_home beside the launcher and a strings table make the launch
    // run and read what it can.
    bundle.addJavaHome()
        .writeFile("Contents/Resources/en.lproj/Localizable.strings", "\"JVMVersionNotFound\" = \"none\";\n")
        .set("JVMClassPath", PlistValue::stringArray({"$APP_ROOT/Contents/Java/probe.jar"}))
        .set("JVMOptions", PlistValue::stringArray({"-Dhygiene=$APP_ROOT", "-Xmx10%"}))
        .set("CFBundleIdentifier", PlistValue::str("test.hygiene.Probe"))
        .set("JVMDefaultOptions", PlistValue::dict({{"d", PlistValue::str("-Ddefault=yes")}}))
        .writeInfo();
  }

  RunOptions started() const {
    RunOptions options;
    options.blockedSignals = {SIGUSR1, SIGALRM};
    options.ignoredSignals = {SIGHUP, SIGPIPE};
    options.env.emplace("HYGIENE_VALUE", "$APP_ROOT/Contents/Resources");
    options.env.emplace("HYGIENE_PLAIN", "unchanged: $HOME");
    return options;
  }

  // The java of the runtime that the launch chose.
  RunResult plainJava(const fs::path& javaHome, const std::vector<std::string>& arguments) const {
    RunOptions options = started();
    options.arguments = {"-cp", path("Contents/Java/probe.jar"), "probe.Probe"};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.env.emplace("HOME", home().string());
    options.env.emplace("TMPDIR", tmp().string());
    return run(javaHome / "bin/java", options);
  }

  static std::map<std::string, std::string> environment(const std::string& out) {
    std::map<std::string, std::string> variables;
    for (const auto& entry : probeValues(out, "env")) {
      const auto equals = entry.find('=');
      variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return variables;
  }
};

TEST_F(ProcessHygiene, TheApplicationInheritsWhatPlainJavaWouldGive) {
  struct Case {
    const char* name;
    bool installedJdk;  // found by running java_home, else the bundle's own runtime
    std::vector<std::string> arguments;
  };
  // With --verbose the launch also logs every step.
  for (const Case& c :
       {Case{"own runtime", false, {"one"}}, Case{"installed JDK, logging", true, {"--verbose", "one"}}}) {
    SCOPED_TRACE(c.name);
    if (c.installedJdk) {
      bundle.remove("JVMRuntime").set("JVMVersion", PlistValue::str("17")).writeInfo();
    }
    const auto ours = launch(c.arguments, started());
    ASSERT_EQ(ours.status, 0) << ours.err;
    const auto peer = plainJava(probeProperty(ours.out, "java.home").value_or(""), c.arguments);
    ASSERT_EQ(peer.status, 0) << peer.err;

    EXPECT_EQ(probeValues(ours.out, "fd"), probeValues(peer.out, "fd"));
    EXPECT_EQ(probeValues(ours.out, "signals"), probeValues(peer.out, "signals"));

    auto expected = environment(peer.out);
    expected["HYGIENE_VALUE"] = path("Contents/Resources");
    EXPECT_EQ(environment(ours.out), expected);

    EXPECT_TRUE(fs::is_empty(tmp())) << "left in the temporary folder: " << fs::directory_iterator(tmp())->path();
  }
}

}  // namespace
}  // namespace e2e
