/*
 * Starts the launcher against a stub runtime that writes down how its JLI_Launch was called, then
 * compares that record, the log and the exit status with expected values. A test puts its keys in
 * the bundle's property list, writes the list, launches, and only then reads the record file,
 * whose path reaches the stub through an environment variable. Two tables drive the parameterised
 * tests: one of launches that succeed with an exact argument vector, one of configurations that
 * must end in an alert before the runtime is entered. The remaining tests cover JNLP mode,
 * re-entry and the runtime's result.
 */
#include <gtest/gtest.h>

#include "launcher_fixture.hpp"

namespace e2e {
namespace {

// Bundles whose runtime is the recording stub: the exact launch vector and
// the fourteen arguments of JLI_Launch.
class LaunchVector : public LauncherTest {
 protected:
  // Sets the keys in memory only: each test adds or removes its own and then calls writeInfo()
  // before it launches. The Java folder has to exist even when empty, since a launch without it
  // ends in the JavaDirectoryNotFound alert.
  LaunchVector() {
    bundle.set("JVMRuntime", PlistValue::str("rt")).set("JVMMainClassName", PlistValue::str("app.Main"));
    bundle.addStubRuntime("rt", "Contents/Home/lib");
    fs::create_directories(bundle.path() / "Contents/Java");
  }

  // Takes the options by value, so adding the record path leaves the caller's object alone. A test
  // may pass its own environment entries, but one for STUB_JLI_RECORD would be overwritten here.
  RunResult launchRecorded(std::vector<std::string> arguments, RunOptions options = {}) {
    options.env["STUB_JLI_RECORD"] = record().string();
    return launch(std::move(arguments), options);
  }

  [[nodiscard]] fs::path record() const { return temp.path() / "jli.record"; }

  // {B} stands for the bundle path, {R} for the runtime path, {H} for HOME.
  [[nodiscard]] std::string expand(const std::string& text) const {
    // Works on a copy and replaces each placeholder until none is left, so "-Da={B}/x:{B}" gets
    // the bundle path twice. The search restarts at the beginning after each replacement, so it
    // ends only as long as no path contains its own placeholder.
    auto out = text;
    for (auto [from, to] : {std::pair<std::string, std::string>{"{B}", bundle.path().string()},
                            {"{R}", (bundle.path() / "Contents/PlugIns/rt").string()},
                            {"{H}", home().string()}}) {
      for (std::size_t at; (at = out.find(from)) != std::string::npos;) out.replace(at, from.size(), to);
    }
    return out;
  }

  std::vector<std::string> expand(const std::vector<std::string>& texts) const {
    std::vector<std::string> out;
    for (const auto& text : texts) out.push_back(expand(text));
    return out;
  }
};

// One row of the launch table. The keys are set on top of the fixture's, so a row can replace the
// main class or leave it as app.Main.
struct VectorCase {
  const char* name;
  std::vector<std::pair<std::string, PlistValue>> keys;
  std::vector<std::string> arguments;
  std::vector<std::string> vector;  // after argument 0
  // Compared only when the last of the arguments is "--verbose"; lines given in a row without it
  // are not looked at.
  std::vector<std::string> logLines;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the whole structure.
void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.name; }

class VectorCases : public LaunchVector, public testing::WithParamInterface<VectorCase> {};

// Checks the recorded vector first and then, for verbose rows, that the log tells the same story.
TEST_P(VectorCases, GroupsInOrderWithTheirSubstitutions) {
  for (const auto& [key, value] : GetParam().keys) bundle.set(key, value);
  bundle.writeInfo();
  const auto result = launchRecorded(GetParam().arguments);
  ASSERT_EQ(result.status, 0) << result.err;
  const auto calls = readStubCalls(record());
  ASSERT_EQ(calls.size(), 1U);
  // Argument 0 is the executable's own path, which the rows leave out because it is the same for
  // all of them.
  std::vector<std::string> expected{bundle.executable().string()};
  for (const auto& entry : expand(GetParam().vector)) expected.push_back(entry);
  EXPECT_EQ(withoutGeneratedProperties(calls[0].argv), expected);
  // The stub's own count covers the whole vector, including the generated properties that the
  // comparison above filters out.
  EXPECT_EQ(calls[0].fields.at("argv"), std::to_string(calls[0].argv.size()));
  if (GetParam().arguments.empty() || GetParam().arguments.back() != "--verbose") return;

  // The log lists the vector as passed on, generated properties included, so the expectation
  // switches from the filtered list to the recorded one.
  expected = calls[0].argv;
  std::string commandLine = "Command line passed to application:\n";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Builds lines such as "Arg 0: '<executable>'". They are searched for as one block, so a gap,
    // an extra line or a changed order between them fails.
    commandLine += "Arg " + std::to_string(i) + ": '" + expected[i] + "'\n";
  }
  EXPECT_NE(result.out.find(commandLine), std::string::npos) << result.out;
  for (const auto& line : expand(GetParam().logLines)) {
    // The line breaks on both sides demand a whole line; a mere prefix of a longer option would
    // not match.
    EXPECT_NE(result.out.find("\n" + line + "\n"), std::string::npos) << line << "\n" << result.out;
  }
}

// The rows pin which placeholder is replaced where. $APP_ROOT is replaced in options, default
// options, JVMArguments and the class path, $JVM_RUNTIME in JVMOptions but not in default options
// or JVMArguments, and $USER_HOME in all of these except the class path. The user's own arguments
// and the main class stay as written. A slash in the main class selects module mode: "-m" precedes
// the target and no class path property is passed. Row names become test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, VectorCases,
    testing::Values(
        VectorCase{"Minimal",
                   {},
                   {"--verbose"},
                   {"-Djava.library.path={B}/Contents/MacOS", "-Djava.class.path={B}/Contents/Java/Classes", "app.Main",
                    "--verbose"},
                   {"Main Class Name: 'app.Main'"}},
        VectorCase{
            "EveryGroupAndPlaceholder",
            {{"JVMOptions", PlistValue::stringArray({"-Da=$APP_ROOT/x:$APP_ROOT", "-Dr=$JVM_RUNTIME/lib"})},
             {"JVMDefaultOptions", PlistValue::dict({{"d", PlistValue::str("-Dd=$APP_ROOT|$JVM_RUNTIME")}})},
             {"JVMArguments", PlistValue::stringArray({"$APP_ROOT/in", "$JVM_RUNTIME"})},
             {"JVMClassPath", PlistValue::stringArray({"$APP_ROOT/a.jar", "/opt/lib/x.jar"})}},
            {"$APP_ROOT", "--verbose"},
            {"-Djava.library.path={B}/Contents/MacOS", "-Djava.class.path={B}/a.jar:/opt/lib/x.jar", "-Da={B}/x:{B}",
             "-Dr={R}/lib", "-Dd={B}|$JVM_RUNTIME", "app.Main", "{B}/in", "$JVM_RUNTIME", "$APP_ROOT", "--verbose"},
            {"Option: -Da={B}/x:{B}", "Option: -Dr={R}/lib", "DefaultOption: -Dd={B}|$JVM_RUNTIME"}},
        VectorCase{"UserHomeInOptionsAndArguments",
                   {{"JVMOptions", PlistValue::stringArray({"-Dorg.freeplane.userfpdir=$USER_HOME/.config/freeplane"})},
                    {"JVMDefaultOptions", PlistValue::dict({{"d", PlistValue::str("-Dd=$USER_HOME")}})},
                    {"JVMArguments", PlistValue::stringArray({"-ijpath", "$USER_HOME/.imagej"})},
                    {"JVMClassPath", PlistValue::stringArray({"$USER_HOME/a.jar"})}},
                   {"$USER_HOME", "--verbose"},
                   {"-Djava.library.path={B}/Contents/MacOS", "-Djava.class.path=$USER_HOME/a.jar",
                    "-Dorg.freeplane.userfpdir={H}/.config/freeplane", "-Dd={H}", "app.Main", "-ijpath", "{H}/.imagej",
                    "$USER_HOME", "--verbose"},
                   {"Option: -Dorg.freeplane.userfpdir={H}/.config/freeplane", "DefaultOption: -Dd={H}"}},
        VectorCase{"PlaceholdersLeftInMainTarget",
                   {{"JVMMainClassName", PlistValue::str("app.$APP_ROOT.$JVM_RUNTIME")}},
                   {},
                   {"-Djava.library.path={B}/Contents/MacOS", "-Djava.class.path={B}/Contents/Java/Classes",
                    "app.$APP_ROOT.$JVM_RUNTIME"},
                   {}},
        VectorCase{"EmptyClassPath",
                   {{"JVMClassPath", PlistValue::array({})}},
                   {},
                   {"-Djava.library.path={B}/Contents/MacOS", "-Djava.class.path=", "app.Main"},
                   {}},
        VectorCase{
            "ModuleSwitchBeforeTarget",
            {{"JVMMainClassName", PlistValue::str("app.module/app.Main")},
             {"JVMOptions", PlistValue::stringArray({"-p", "$APP_ROOT/mods"})}},
            {"x", "--verbose"},
            {"-Djava.library.path={B}/Contents/MacOS", "-p", "{B}/mods", "-m", "app.module/app.Main", "x", "--verbose"},
            {"Main Class Name: 'app.module/app.Main'"}},
        VectorCase{
            "JarLauncherWithMainClass",
            {{"JVMJARLauncher", PlistValue::str("app.jar")}},
            {},
            {"-Djava.library.path={B}/Contents/MacOS", "-Djava.class.path={B}/Contents/Java/app.jar", "app.Main"},
            {}}),
    [](const auto& p) { return p.param.name; });

TEST_F(LaunchVector, FourteenArgumentsOutsideJnlpMode) {
  bundle.writeInfo();
  ASSERT_EQ(launchRecorded({}).status, 0);
  const auto calls = readStubCalls(record());
  ASSERT_EQ(calls.size(), 1U);
  // The whole map is compared, so an additional or absent field fails too. A count of 1 with
  // "(null)" at index 0 is a list that holds nothing but its null entry.
  const std::map<std::string, std::string> expected{{"argv", std::to_string(calls[0].argv.size())},
                                                    {"jargv", "1"},
                                                    {"jargv[0]", "(null)"},
                                                    {"appclassv", "1"},
                                                    {"appclassv[0]", "(null)"},
                                                    {"fullversion", ""},
                                                    {"dotversion", ""},
                                                    {"pname", "java"},
                                                    {"lname", "java"},
                                                    {"javaargs", "0"},
                                                    {"cpwildcard", "0"},
                                                    {"javaw", "0"},
                                                    {"ergo", "0"}};
  EXPECT_EQ(calls[0].fields, expected);
}

// With no main class the target becomes "-jar" and the jar, while the class path property still
// names the same jar. When a main class is set as well, that class is the target and "-jar" is
// absent.
TEST_F(LaunchVector, JarLauncherWithoutMainClassAsksForTheJarsManifest) {
  bundle.set("JVMJARLauncher", PlistValue::str("app.jar")).remove("JVMMainClassName").writeInfo();
  ASSERT_EQ(launchRecorded({"a"}).status, 0);
  const auto calls = readStubCalls(record());
  ASSERT_EQ(calls.size(), 1U);
  const std::string jar = (bundle.path() / "Contents/Java/app.jar").string();
  EXPECT_EQ(withoutGeneratedProperties(calls[0].argv),
            (std::vector<std::string>{bundle.executable().string(),
                                      "-Djava.library.path=" + bundle.path().string() + "/Contents/MacOS",
                                      "-Djava.class.path=" + jar, "-jar", jar, "a"}));
}

TEST_F(LaunchVector, JnlpModeHandsTheDeployJarAndAPrivateCopy) {
  bundle.set("JVMJNLPLauncher", PlistValue::str("app.jnlp"))
      .set("JVMOptions", PlistValue::stringArray({"-Dfirst=1"}))
      .set("JVMArguments", PlistValue::stringArray({"-verbose"}))
      .remove("JVMMainClassName")
      .writeInfo();
  // Two files share the name with different contents, so the text of the copy shows which one was
  // taken: the one relative to the bundle's root wins over the one in the Java folder.
  bundle.writeFile("app.jnlp", "<jnlp>bundle</jnlp>");
  bundle.writeFile("Contents/Java/app.jnlp", "<jnlp>java folder</jnlp>");
  RunOptions options;
  options.env["TMPDIR"] = temp.path().string();
  ASSERT_EQ(launchRecorded({}, options).status, 0);
  const auto calls = readStubCalls(record());
  ASSERT_EQ(calls.size(), 1U);
  const auto& argv = calls[0].argv;
  // Part of the copy's name is generated, so it can only be learned from the vector, where it
  // comes last.
  const std::string copy = argv.back();
  EXPECT_EQ(fs::path(copy).parent_path(), temp.path());
  EXPECT_TRUE(fs::path(copy).filename().string().starts_with("jnlpFile."));
  EXPECT_TRUE(copy.ends_with(".jnlp"));
  // The six X stand for the generated characters; only the length of 9 + 6 + 5 = 20 is compared.
  EXPECT_EQ(fs::path(copy).filename().string().size(), std::string("jnlpFile.XXXXXX.jnlp").size());
  EXPECT_EQ(readFile(copy), "<jnlp>bundle</jnlp>");
  // Exactly read and write for the owner: the mask drops the other mode bits, and any right for
  // group or others fails.
  EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const std::string runtime = expand("{R}");
  // Fixes the order around the fixed JNLP options: JVMOptions come before them, JVMArguments after
  // the main class, and the copy at the very end. No java.class.path property is expected in this
  // mode.
  EXPECT_EQ(withoutGeneratedProperties(argv),
            (std::vector<std::string>{bundle.executable().string(), expand("-Djava.library.path={B}/Contents/MacOS"),
                                      "-Dfirst=1", "-classpath", runtime + "/lib/deploy.jar", "-Dsun.awt.warmup=true",
                                      "-Xverify:remote", "-Djnlpx.remove=true", "-DtrustProxy=true",
                                      "-Djava.security.policy=file:" + runtime + "/lib/security/javaws.policy",
                                      "-Xbootclasspath/a:" + runtime + "/lib/javaws.jar:" + runtime +
                                          "/lib/deploy.jar:" + runtime + "/lib/plugin.jar",
                                      "com.sun.javaws.Main", "-verbose", copy}));
  // The deploy jar appears here as well as after "-classpath"; outside JNLP mode this entry is
  // null.
  EXPECT_EQ(calls[0].fields.at("appclassv[0]"), runtime + "/lib/deploy.jar");
  EXPECT_EQ(calls[0].fields.at("jargv[0]"), "(null)");
}

TEST_F(LaunchVector, JnlpCopyWritesIntoItsOwnFileOnly) {
  // Whatever another user puts in the temporary folder, the copy never
  // writes through it.
  bundle.set("JVMJNLPLauncher", PlistValue::str("app.jnlp")).writeInfo();
  bundle.writeFile("app.jnlp", "<jnlp/>");
  const fs::path victim = temp.path() / "victim";
  std::ofstream(victim) << "keep";
  // The links carry the prefix and suffix of a copy's name, and from "link10" on its length too.
  // Writing through one of them would replace the "keep" in the victim.
  for (int i = 0; i < 50; ++i) {
    fs::create_symlink(victim, temp.path() / ("jnlpFile.link" + std::to_string(i) + ".jnlp"));
  }
  RunOptions options;
  options.env["TMPDIR"] = temp.path().string();
  ASSERT_EQ(launchRecorded({}, options).status, 0);
  EXPECT_EQ(readFile(victim), "keep");
}

// One row of the error table: how the bundle differs from a working one, and the alert it must
// produce.
struct ErrorCase {
  const char* name;
  // Folder under the temporary directory that holds App.app, so a row can put an awkward character
  // into the bundle's path.
  const char* bundleFolder;
  std::vector<std::pair<std::string, PlistValue>> keys;
  // Removed after the keys above are set, so a name in both lists ends up absent.
  std::vector<std::string> removed;
  bool removeJavaFolder;
  std::string alert;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Builds on LauncherTest directly because the bundle's location varies by row and the Java folder
// must be able to be missing, which LaunchVector's constructor would have created.
class LaunchModeErrors : public LauncherTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(LaunchModeErrors, OneAlertAndExitOne) {
  BundleBuilder app(temp.path() / GetParam().bundleFolder / "App.app");
  app.set("JVMRuntime", PlistValue::str("rt")).set("JVMMainClassName", PlistValue::str("app.Main"));
  for (const auto& [key, value] : GetParam().keys) app.set(key, value);
  for (const auto& key : GetParam().removed) app.remove(key);
  app.writeInfo().addStubRuntime("rt", "Contents/Home/lib");
  if (!GetParam().removeJavaFolder) fs::create_directories(app.path() / "Contents/Java");
  RunOptions options;
  options.env["HOME"] = home().string();
  options.env["TMPDIR"] = tmp().string();
  // Set although no record is wanted: the stub would write the file if it were called, so its
  // absence below shows that the launch stopped earlier.
  options.env["STUB_JLI_RECORD"] = (temp.path() / "record").string();
  const auto result = run(app.executable(), options);
  EXPECT_EQ(result.status, 1);
  // Only the end of standard error is compared, which leaves room for log lines before the alert,
  // as a failed JNLP copy writes.
  EXPECT_TRUE(result.err.ends_with(GetParam().alert + "\n")) << result.err;
  EXPECT_FALSE(fs::exists(temp.path() / "record")) << "the runtime must not be entered";
}

// Each row breaks one thing. A colon separates class path entries, so a bundle under "a:b" cannot
// be named in one. JnlpNoJavaFolder points at Info.plist, a file that exists, so that the absent
// folder and not a failed copy causes the alert; JnlpFileMissing is the reverse, with the folder
// in place.
INSTANTIATE_TEST_SUITE_P(
    Table, LaunchModeErrors,
    testing::Values(ErrorCase{"ColonInBundlePath", "a:b", {}, {}, false, "BundlePathContainsColon"},
                    ErrorCase{"ModuleWithJarLauncher",
                              "x",
                              {{"JVMMainClassName", PlistValue::str("m/app.Main")},
                               {"JVMJARLauncher", PlistValue::str("a.jar")}},
                              {},
                              false,
                              "Modules cannot be used in conjuction with jar launcher"},
                    ErrorCase{"NoMainClass", "x", {}, {"JVMMainClassName"}, false, "MainClassNameRequired"},
                    ErrorCase{"NoJavaFolder", "x", {}, {}, true, "JavaDirectoryNotFound"},
                    ErrorCase{"JnlpNoJavaFolder",
                              "x",
                              {{"JVMJNLPLauncher", PlistValue::str("Contents/Info.plist")}},
                              {},
                              true,
                              "JavaDirectoryNotFound"},
                    ErrorCase{"JnlpFileMissing",
                              "x",
                              {{"JVMJNLPLauncher", PlistValue::str("missing.jnlp")}},
                              {},
                              false,
                              "File copy error"}),
    [](const auto& p) { return p.param.name; });

// Complements the JnlpFileMissing row, which checks the alert: here the log must also name the
// file that could not be copied.
TEST_F(LaunchVector, JnlpCopyFailureIsLoggedToTheSystemLog) {
  bundle.set("JVMJNLPLauncher", PlistValue::str("missing.jnlp")).writeInfo();
  const auto result = launchRecorded({});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("] Error: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("missing.jnlp"), std::string::npos) << result.err;
  EXPECT_TRUE(fs::is_empty(tmp())) << "a failed copy leaves no file behind";
}

// The stub calls back into the launcher from within JLI_Launch, so one launch leaves two records.
TEST_F(LaunchVector, ReentryReusesTheFirstEntrysArguments) {
  bundle.writeInfo();
  RunOptions options;
  options.env["STUB_JLI_REENTER"] = "1";
  ASSERT_EQ(launchRecorded({"first", "--verbose"}, options).status, 0);
  const auto calls = readStubCalls(record());
  ASSERT_EQ(calls.size(), 2U);
  EXPECT_EQ(calls[0].argv.back(), "--verbose");
  EXPECT_EQ(calls[0].argv[calls[0].argv.size() - 2], "first");
  // Argument 0 is the one the second entry was given; everything after it must equal the first
  // vector, generated properties included, which is why nothing is filtered here.
  EXPECT_EQ(calls[1].argv[0], "reentered");
  EXPECT_EQ(std::vector<std::string>(calls[1].argv.begin() + 1, calls[1].argv.end()),
            std::vector<std::string>(calls[0].argv.begin() + 1, calls[0].argv.end()));
}

TEST_F(LaunchVector, RuntimeResultBecomesTheExitStatus) {
  bundle.writeInfo();
  RunOptions options;
  // A value other than 0 and 1, which the other tests see for success and for the launcher's own
  // errors, so 7 can only have come from the runtime.
  options.env["STUB_JLI_RESULT"] = "7";
  EXPECT_EQ(launchRecorded({}, options).status, 7);
}

}  // namespace
}  // namespace e2e
