/*
 * Runs a real JVM through the launcher and compares what the probe program prints, its properties,
 * arguments and entry point, with what the bundle asked for. A test places jars, sets the
 * Info.plist keys, calls writeInfo and then launches; keys stay set between launches, so a test
 * that launches twice changes just what differs and writes again. The later tests first store
 * per-user overrides, which the launcher merges into the bundle's default options.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "java_app_fixture.hpp"

namespace e2e {
namespace {

TEST_F(JavaApp, MainClassWithTheJavaFolderAsClassPath) {
  addJar("probe.jar", java() / "b.jar");
  addJar("probe.jar", java() / "a.jar");
  // The suffix is matched with its case, so x.JAR stays off the class path just as notes.txt does.
  addJar("probe.jar", java() / "x.JAR");
  bundle.writeFile("Contents/Java/notes.txt", "notes");
  bundle.set("JVMOptions", PlistValue::stringArray({"-Dfrom.options=$APP_ROOT", "-Druntime=$JVM_RUNTIME"}))
      .set("JVMDefaultOptions", PlistValue::dict({{"a", PlistValue::str("-Dfrom.defaults=yes")}}))
      .set("JVMArguments", PlistValue::stringArray({"$APP_ROOT/first"}))
      .writeInfo();
  const auto result = launch({"one", "two words"});
  ASSERT_EQ(result.status, 0) << result.err;

  std::string classPath = java().string() + "/Classes";
  // Directory order is unspecified and the launcher does not sort, so the expected path is built
  // by walking the same unchanged folder instead of assuming that a.jar precedes b.jar.
  for (const auto& entry : fs::directory_iterator(java())) {
    const auto name = entry.path().filename().string();
    if (name.ends_with(".jar")) classPath += ":" + java().string() + "/" + name;
  }
  EXPECT_EQ(probeProperty(result.out, "java.class.path"), classPath);
  EXPECT_EQ(probeProperty(result.out, "java.library.path"), path("Contents/MacOS"));
  EXPECT_EQ(probeProperty(result.out, "from.options"), bundle.path().string());
  // The variable stands for the runtime's bundle folder, not for the Contents/Home inside it.
  EXPECT_EQ(probeProperty(result.out, "runtime"), path("Contents/PlugIns/jdk"));
  EXPECT_EQ(probeProperty(result.out, "from.defaults"), "yes");
  // The bundle's own arguments come before those of the command line, and variables in them are
  // expanded.
  EXPECT_EQ(probeValues(result.out, "arg"), (std::vector<std::string>{path("first"), "one", "two words"}));
  EXPECT_EQ(probeValues(result.out, "entry"), std::vector<std::string>{"main"});
}

TEST_F(JavaApp, ExplicitClassPathWithAppRoot) {
  addJar("probe.jar", bundle.path() / "Contents/Resources/lib/probe.jar");
  bundle.set("JVMClassPath", PlistValue::stringArray({"$APP_ROOT/Contents/Resources/lib/probe.jar", "/opt/none.jar"}))
      .writeInfo();
  // fs::remove deletes a directory only when it is empty, as this one is: the jar went to
  // Resources. With an explicit class path the Java folder is not needed.
  fs::remove(java());
  const auto result = launch({});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(probeProperty(result.out, "java.class.path"), path("Contents/Resources/lib/probe.jar") + ":/opt/none.jar");
}

TEST_F(JavaApp, EmptyClassPathReachesTheJvmAsEmpty) {
  // Only the options' own class path switch can then find the program.
  addJar("probe.jar", bundle.path() / "Contents/Resources/probe.jar");
  // An empty array differs from a missing key, which would put the Java folder on the class path.
  // The jar lies in Resources, so the first launch has to fail inside the JVM.
  bundle.set("JVMClassPath", PlistValue::array({}))
      .set("JVMOptions", PlistValue::stringArray({"-Dseen.before=$APP_ROOT"}))
      .writeInfo();
  const auto failing = launch({});
  EXPECT_NE(failing.status, 0);
  EXPECT_NE(failing.err.find("Could not find or load main class probe.Probe"), std::string::npos) << failing.err;

  // The empty JVMClassPath is still set. The switch and its value are two entries, because one
  // entry becomes one argument.
  bundle.set("JVMOptions", PlistValue::stringArray({"-cp", "$APP_ROOT/Contents/Resources/probe.jar"})).writeInfo();
  const auto result = launch({});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(probeProperty(result.out, "java.class.path"), path("Contents/Resources/probe.jar"));
}

TEST_F(JavaApp, NamedModuleStartedWithModuleSwitch) {
  addJar("probe-module.jar", bundle.path() / "Contents/Java/mods/probe-module.jar");
  // The slash, as in module/class, makes the launcher start the program with -m instead of as a
  // plain class name.
  bundle.set("JVMMainClassName", PlistValue::str("probe.app/probe.Probe"))
      .set("JVMOptions", PlistValue::stringArray({"--module-path", "$APP_ROOT/Contents/Java/mods"}))
      .writeInfo();
  const auto result = launch({"m", "--verbose"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(probeValues(result.out, "module"), std::vector<std::string>{"probe.app"});
  EXPECT_EQ(probeValues(result.out, "arg"), (std::vector<std::string>{"m", "--verbose"}));
  const auto logged = loggedArguments(result.out);
  const auto moduleSwitch = std::find(logged.begin(), logged.end(), "-m");
  // Both assertions must hold before the element after the switch is read; stepping past end()
  // would be undefined.
  ASSERT_NE(moduleSwitch, logged.end()) << result.out;
  ASSERT_NE(moduleSwitch + 1, logged.end());
  EXPECT_EQ(moduleSwitch[1], "probe.app/probe.Probe");
}

TEST_F(JavaApp, JarLauncherWithAndWithoutMainClass) {
  addJar("probe.jar", java() / "app.jar");
  addJar("probe.jar", java() / "other.jar");
  // The round with a main class must come first, since remove takes the key out of the bundle for
  // good. Both rounds expect the same result: the jar launcher wins over the main class.
  for (const bool withMainClass : {true, false}) {
    if (!withMainClass) bundle.remove("JVMMainClassName");
    bundle.set("JVMJARLauncher", PlistValue::str("app.jar")).writeInfo();
    const auto result = launch({"x"});
    ASSERT_EQ(result.status, 0) << withMainClass << result.err;
    // Just the named jar, although other.jar lies beside it in the same folder.
    EXPECT_EQ(probeProperty(result.out, "java.class.path"), java().string() + "/app.jar") << withMainClass;
    EXPECT_EQ(probeValues(result.out, "arg"), std::vector<std::string>{"x"}) << withMainClass;
    // Classes from a plain jar belong to the unnamed module, whose name is null in Java.
    EXPECT_EQ(probeValues(result.out, "module"), std::vector<std::string>{"null"});
  }
}

TEST_F(JavaApp, JnlpLauncherReceivesAPrivateCopy) {
  // Placed beside the runtime's Contents folder, because Contents/Home is a link to the machine's
  // own JDK and a file copied through it would land there.
  addJar("deploy.jar", bundle.path() / "Contents/PlugIns/jdk/lib/deploy.jar");
  bundle.writeFile("Contents/Resources/app.jnlp", "<jnlp spec=\"1.0\">bundle copy</jnlp>");
  bundle.set("JVMJNLPLauncher", PlistValue::str("Contents/Resources/app.jnlp")).remove("JVMMainClassName").writeInfo();
  const auto result = launch({});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(probeValues(result.out, "entry"), std::vector<std::string>{"javaws"});
  const auto args = probeValues(result.out, "arg");
  ASSERT_EQ(args.size(), 1U);
  EXPECT_EQ(fs::path(args[0]).parent_path(), tmp());
  EXPECT_TRUE(fs::path(args[0]).filename().string().starts_with("jnlpFile."));
  EXPECT_EQ(probeValues(result.out, "jnlpContent"), std::vector<std::string>{"<jnlp spec=\"1.0\">bundle copy</jnlp>"});
  // Mode 0600: the user alone may read and write the copy.
  EXPECT_EQ(probeValues(result.out, "jnlpPermissions"), std::vector<std::string>{"rw-------"});
  // This property asks the reader to delete the file after use, so the temporary folder must be
  // empty once the program has ended.
  EXPECT_EQ(probeProperty(result.out, "jnlpx.remove"), "true");
  EXPECT_TRUE(fs::is_empty(tmp())) << "the runtime removes the copy it read";
}

TEST_F(JavaApp, SystemExitStatusAndEveryLogLineBeforeIt) {
  addJar("probe.jar", java() / "probe.jar");
  bundle.writeInfo();
  const auto result = launch({"--verbose", "--exit=3"});
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_NE(result.out.find("Command line passed to application:\n"), std::string::npos);
  const auto logged = loggedArguments(result.out);
  ASSERT_FALSE(logged.empty()) << result.out;
  ASSERT_EQ(logged.back(), "--exit=3");
  // Log lines are numbered from 0, so with n arguments the last one is n - 1. Finding it ahead of
  // the probe's first line shows that the log was written out before the JVM began to print and
  // before System.exit could cut it off.
  const auto lastLog = result.out.find("Arg " + std::to_string(logged.size() - 1) + ": '--exit=3'\n");
  const auto firstProbe = result.out.find("entry:main\n");
  ASSERT_NE(lastLog, std::string::npos) << result.out;
  EXPECT_LT(lastLog, firstProbe);
}

TEST_F(JavaApp, AnotherRuntimeOnTheLibraryPathStillStartsOnce) {
  addJar("probe.jar", java() / "probe.jar");
  bundle.writeInfo();
  // What the Java runtime takes for another runtime's VM folder.
  const fs::path server = temp.path() / "other-jdk/lib/server";
  fs::create_directories(server);
  std::ofstream(server / "libjvm.so") << "";
  RunOptions options;
  options.env["LD_LIBRARY_PATH"] = server.string() + ":/usr/local/lib";
  const auto result = launch({"only", "mine"}, options);
  ASSERT_EQ(result.status, 0) << result.err;
  // A second start would show up here as a second entry line, or below as repeated arguments.
  EXPECT_EQ(probeValues(result.out, "entry"), std::vector<std::string>{"main"});
  EXPECT_EQ(probeValues(result.out, "arg"), (std::vector<std::string>{"only", "mine"}));
  const auto environment = probeValues(result.out, "env");
  // The other runtime's folder is dropped from the variable, while the unrelated one stays.
  EXPECT_NE(std::find(environment.begin(), environment.end(), "LD_LIBRARY_PATH=/usr/local/lib"), environment.end());
}

// Per-user overrides written with java.util.prefs by a real Java program.
class UserOverrides : public JavaApp {
 protected:
  // The overrides need a program to reach, so the probe jar is in place before a test body runs.
  UserOverrides() { addJar("probe.jar", java() / "probe.jar"); }

  void writePreferences(const std::string& node, const std::vector<std::string>& pairs) {
    RunOptions options;
    // Java on Linux takes user.home from the account, not from HOME, so it is set explicitly to
    // keep the preferences in the test's home. It must stand before -jar; what follows the jar
    // goes to the program.
    options.arguments = {"-Duser.home=" + home().string(), "-jar", javaFixture("prefs-writer.jar").string(), node};
    options.arguments.insert(options.arguments.end(), pairs.begin(), pairs.end());
    options.env["HOME"] = home().string();
    const auto result = run(jdkHome() / "bin/java", options);
    ASSERT_EQ(result.status, 0) << result.err;
  }
};

TEST_F(UserOverrides, JavaPreferencesReplaceAndAddDefaultOptions) {
  // A pair splits at its first equals sign: "proxy=-Dproxy=user" is the key proxy with the value
  // -Dproxy=user. One key exists in the bundle and is replaced, the other is new and is added.
  writePreferences("alpha/beta/Gamma/JVMOptions", {"proxy=-Dproxy=user", "locale=-Dlocale=de"});
  bundle.set("CFBundleIdentifier", PlistValue::str("alpha.beta.Gamma"))
      .set("JVMDefaultOptions",
           PlistValue::dict({{"heap", PlistValue::str("-Dheap=bundle")}, {"proxy", PlistValue::str("-Dproxy=bundle")}}))
      .writeInfo();
  const auto result = launch();
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(probeProperty(result.out, "heap"), "bundle");
  EXPECT_EQ(probeProperty(result.out, "proxy"), "user");
  EXPECT_EQ(probeProperty(result.out, "locale"), "de");
  // Bundle entries first in their own order, new ones after by key.
  EXPECT_NE(result.out.find("DefaultOption: -Dheap=bundle\nDefaultOption: -Dproxy=user\nDefaultOption: -Dlocale=de\n"),
            std::string::npos)
      << result.out;
}

TEST_F(UserOverrides, IgnoredWithoutDefaultOptions) {
  writePreferences("alpha/beta/Gamma/JVMOptions", {"proxy=-Dproxy=user"});
  bundle.set("CFBundleIdentifier", PlistValue::str("alpha.beta.Gamma")).writeInfo();
  const auto result = launch();
  ASSERT_EQ(result.status, 0) << result.err;
  // No value at all, as opposed to an empty one: the stored override did not reach the JVM.
  EXPECT_EQ(probeProperty(result.out, "proxy"), std::nullopt);
}

TEST_F(UserOverrides, NodeNamesThatJavaEncodes) {
  // Java stores a node whose name has an underscore or a non-ASCII letter in an encoded folder, so
  // my_company and Äpp-1 are encoded while com is not. Writing them with Java itself tests the
  // launcher against the real encoding.
  writePreferences("com/my_company/Äpp-1/JVMOptions", {"mode=-Dmode=user"});
  bundle.set("CFBundleIdentifier", PlistValue::str("com.my_company.Äpp-1"))
      .set("JVMDefaultOptions", PlistValue::dict({{"mode", PlistValue::str("-Dmode=bundle")}}))
      .writeInfo();
  const auto result = launch();
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(probeProperty(result.out, "mode"), "user");
}

TEST_F(UserOverrides, ApplicationDefaultsDomain) {
  bundle.set("CFBundleIdentifier", PlistValue::str("alpha.beta.Gamma"))
      .set("JVMDefaultOptions", PlistValue::dict({}))
      .writeInfo();
  // An ofstream does not create missing folders, so the parent has to exist first.
  fs::create_directories(defaultsDomain("alpha.beta.Gamma").parent_path());
  // The nested keys end in slashes and mirror the node path. Entry b holds an integer, not an
  // option string, and must not keep a from taking effect or the launch from succeeding.
  std::ofstream(defaultsDomain("alpha.beta.Gamma"))
      << plistBytes({{"/alpha/beta/Gamma/",
                      PlistValue::dict({{"JVMOptions/", PlistValue::dict({{"a", PlistValue::str("-Dfrom.domain=1")},
                                                                          {"b", PlistValue::integer(2)}})}})}});
  const auto result = launch();
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(probeProperty(result.out, "from.domain"), "1");
}

}  // namespace
}  // namespace e2e
