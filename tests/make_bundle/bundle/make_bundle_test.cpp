/*
 * Makes bundles with the tool, starts them and compares what the Java probe prints, or what the
 * launcher reports, with what the options asked for. One test runs once per row of a table of
 * runtimes; the plain tests cover the launcher's version errors, replacing a bundle with --force,
 * and the help and version texts. launch() needs a bundle that make() has finished, so a test
 * makes its bundle before it launches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "make_bundle_fixture.hpp"

namespace e2e {
namespace {

struct RuntimeCase {
  const char* name;
  std::vector<std::string> arguments;  // what to start and the runtime
  const char* home;                    // java.home relative to the bundle; empty: the machine's JDK
  // A probe started from the class path belongs to Java's unnamed module, whose name is null,
  // hence the text "null".
  const char* module;                  // the module the probe runs in
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// RuntimeCase; without it a failing row is shown as raw bytes.
void PrintTo(const RuntimeCase& c, std::ostream* os) { *os << c.name; }

class MadeBundleStarts : public MakeBundle, public testing::WithParamInterface<RuntimeCase> {};

TEST_P(MadeBundleStarts, WithTheConfiguredOptionsAndArguments) {
  // $APP_ROOT goes to the tool unexpanded; the checks on probe.root and user.dir expect the
  // bundle's path in its place once the application runs.
  std::vector<std::string> arguments{"--output",
                                     app().string(),
                                     "--identifier",
                                     "com.example.Probe",
                                     "--app-version",
                                     "1.2",
                                     "--jvm-version",
                                     "17+",
                                     "--jvm-option",
                                     "-Dprobe.root=$APP_ROOT",
                                     "--default-option",
                                     "greeting=-Dprobe.greeting=hello",
                                     "--argument",
                                     "first",
                                     "--argument",
                                     "two words",
                                     "--working-directory",
                                     "$APP_ROOT/Contents/Resources",
                                     "--ignore-psn"};
  // The loop takes a copy because the table's row is const and the placeholders are replaced in
  // the argument itself.
  for (auto argument : GetParam().arguments) {
    const auto at = argument.find("{jdk}");
    if (at != std::string::npos) argument.replace(at, 5, jdkHome().string());
    // Here the whole argument is replaced, not just the placeholder. The 11 is the length of
    // "{fixtures}/", so "{fixtures}/probe.jar" leaves "probe.jar" for javaFixture().
    const auto fixture = argument.find("{fixtures}/");
    if (fixture != std::string::npos) argument = javaFixture(argument.substr(fixture + 11)).string();
    arguments.push_back(argument);
  }
  const auto made = make(arguments);
  ASSERT_EQ(made.status, 0) << made.err;
  // A warning fails the test too, even when the tool exits with 0.
  EXPECT_EQ(made.err, "");
  EXPECT_EQ(entries(app() / "Contents/PlugIns"),
            *GetParam().home == '\0' ? std::vector<std::string>{} : std::vector<std::string>{"runtime"});

  const auto result = launch();
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string bundle = app().string();
  // The exact list proves that the order is kept and that the blank in "two words" does not split
  // the argument.
  EXPECT_EQ(probeValues(result.out, "arg"), (std::vector<std::string>{"first", "two words"}));
  EXPECT_EQ(probeValues(result.out, "module"), std::vector<std::string>{GetParam().module});
  EXPECT_EQ(probeProperty(result.out, "probe.root"), bundle);
  EXPECT_EQ(probeProperty(result.out, "probe.greeting"), "hello");
  EXPECT_EQ(probeProperty(result.out, "user.dir"), bundle + "/Contents/Resources");
  EXPECT_EQ(probeProperty(result.out, "java.library.path"), bundle + "/Contents/MacOS");
  EXPECT_EQ(probeProperty(result.out, "java.home"),
            *GetParam().home == '\0' ? jdkHome().string() : bundle + "/" + GetParam().home);
}

// The last argument turns each row's name into the test's suffix, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, MadeBundleStarts,
                         testing::Values(RuntimeCase{"InstalledJdkMainClass",
                                                     {"--main-class", "probe.Probe", "{fixtures}/probe.jar"},
                                                     "",
                                                     "null"},
                                         RuntimeCase{"CopiedJdkMainJar",
                                                     {"--main-jar", "{fixtures}/probe.jar", "--runtime-copy", "{jdk}"},
                                                     "Contents/PlugIns/runtime/Contents/Home",
                                                     "null"},
                                         RuntimeCase{"JlinkImageModule",
                                                     {"--module", "probe.app/probe.Probe", "--module-path",
                                                      "{fixtures}/probe-module.jar", "--jlink", "--jdk", "{jdk}"},
                                                     "Contents/PlugIns/runtime/Contents/Home",
                                                     "probe.app"}),
                         [](const auto& p) { return p.param.name; });

TEST_F(MakeBundle, LaunchErrorsSpeakEnglishWithTheApplicationsName) {
  // A minimum alone reads "or later", a maximum makes it a range, and --jdk-preferred changes what
  // is asked for. Versions 98 and 99 are chosen so that no installed Java fits.
  const struct {
    std::vector<std::string> versions;
    const char* alert;
  } cases[] = {
      {{"--jvm-version", "99"}, "Probe 100% needs Java 99 or later.\n"},
      {{"--jvm-version", "98", "--jvm-max-version", "99"}, "Probe 100% needs Java 98 to 99.\n"},
      {{"--jvm-version", "98", "--jvm-max-version", "99", "--jdk-preferred"},
       "Probe 100% needs a Java Development Kit 98 to 99.\n"},
  };
  for (const auto& c : cases) {
    // --force is needed because every round writes to the same app(). The percent sign in the name
    // would be lost or misread if the launcher used its message as a format string.
    std::vector<std::string> arguments{
        "--main-class", "probe.Probe", "--name", "Probe 100%",   "--executable",
        "probe",        "--force",     "-o",     app().string(), javaFixture("probe.jar").string()};
    arguments.insert(arguments.end(), c.versions.begin(), c.versions.end());
    const auto made = make(arguments);
    ASSERT_EQ(made.status, 0) << made.err;
    const auto result = launch("probe");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.alert);
  }
}

TEST_F(MakeBundle, ForceReplacesTheOldBundleWhole) {
  const std::string jar = javaFixture("probe.jar").string();
  ASSERT_EQ(make({"--main-class", "probe.Probe", "--argument", "old", "-o", app().string(), jar}).status, 0);
  // This folder is in no new bundle, so it survives only if --force merges into the old one.
  fs::create_directories(app() / "Contents/Stale");
  const auto made = make({"--main-class", "probe.Probe", "--argument", "new", "--force", "-o", app().string(), jar});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_FALSE(fs::exists(app() / "Contents/Stale"));
  // The output folder must hold nothing besides the bundle, so a leftover temporary or set-aside
  // copy fails here.
  EXPECT_EQ(entries(out()), std::vector<std::string>{"Probe.app"});
  EXPECT_EQ(probeValues(launch().out, "arg"), std::vector<std::string>{"new"});
}

TEST_F(MakeBundle, HelpAndVersionGoToStandardOutput) {
  const auto help = make({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: make-bundle ")) << help.out;
  // These are samples of the option list, searched for with their value names; the version line
  // below must match to the last character.
  for (const char* option : {"--runtime-copy JDK", "--icon FILE", "--document-type NAME:EXTS[:MIMES[:ROLE]]",
                             "--desktop-entry FILE.desktop", "--install", "--archive-time SECONDS"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const auto version = make({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "make-bundle 1.0.0\n");
}

}  // namespace
}  // namespace e2e
