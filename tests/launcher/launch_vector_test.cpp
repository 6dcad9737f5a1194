/*
 * Checks the argument vector that buildLaunchVector assembles from a LaunchState, with one table
 * row per arrangement. The fixture supplies a common state, the row's function alters it, and a
 * single parameterized test compares all entries, the option counts and the class path. The order
 * pinned here is executable, system arguments, JVM options, default options, target, the target's
 * arguments, and finally the program arguments. Which placeholders are expanded depends on the
 * group, so the inputs carry some that must come through untouched.
 */
#include "launch_vector.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch_state.hpp"
#include "platform/bundle.hpp"

namespace {

using Strings = std::vector<std::string>;

// Passed to buildLaunchVector separately from the bundle and expected unchanged as the first
// entry.
constexpr const char* kExecutable = "/Apps/My App.app/Contents/MacOS/launcher";

// A launch state of a bundle at "/Apps/My App.app" whose runtime is "/rt",
// with every list holding placeholders that only some groups expand.
struct VectorCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table can't capture anything. It runs after
  // the fixture has filled the state and may override any of it.
  void (*fill)(LaunchState&);
  Strings entries;
  // Counts the entries that come from jvmOptions. System arguments are not included, and default
  // options have their own count: the EveryOptionSource row expects 2 and 1.
  std::size_t optionCount = 0;
  std::size_t defaultOptionCount = 0;
  std::optional<std::string> applicationClassPath{};
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name; otherwise
// it would fall back to dumping the object's bytes.
void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.name; }

class BuildLaunchVector : public testing::TestWithParam<VectorCase> {
 protected:
  LaunchState state{.bundle = platform::Bundle::forExecutable("/Apps/My App.app/launcher"),
                    .runtimePath = "/rt",
                    .systemArguments = {"-Djava.library.path=$APP_ROOT/Contents/MacOS"},
                    .mainTarget = "app.Main"};
  // A member because the state keeps a bare pointer into this string, which must stay alive and
  // unmodified while the vector is built and compared.
  std::string programArgument = "$APP_ROOT";
};

TEST_P(BuildLaunchVector, GroupsInOrderWithTheirPlaceholders) {
  state.programArguments.push_back(programArgument.data());
  GetParam().fill(state);
  const LaunchVector vector = buildLaunchVector(state, kExecutable);
  EXPECT_EQ(vector.entries, GetParam().entries);
  // Index 2 follows from the executable and the fixture's single system argument standing before
  // the options.
  EXPECT_EQ(vector.firstOption, 2U);
  EXPECT_EQ(vector.optionCount, GetParam().optionCount);
  EXPECT_EQ(vector.defaultOptionCount, GetParam().defaultOptionCount);
  EXPECT_EQ(vector.applicationClassPath, GetParam().applicationClassPath);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BuildLaunchVector,
    testing::Values(VectorCase{"MainClassOnly",
                               [](LaunchState&) {},
                               {kExecutable, "-Djava.library.path=$APP_ROOT/Contents/MacOS", "app.Main", "$APP_ROOT"}},
                    VectorCase{"EveryOptionSource",
                               [](LaunchState& s) {
                                 // Both occurrences of $APP_ROOT are replaced, and JVM options
                                 // also expand $JVM_RUNTIME. Default options and JVM arguments
                                 // expand the bundle path but keep $JVM_RUNTIME as text.
                                 s.jvmOptions = {"-Da=$APP_ROOT/$APP_ROOT", "-Dr=$JVM_RUNTIME"};
                                 s.defaultOptions = {"-Dd=$APP_ROOT|$JVM_RUNTIME"};
                                 s.jvmArguments = {"$APP_ROOT/in", "$JVM_RUNTIME"};
                               },
                               {kExecutable, "-Djava.library.path=$APP_ROOT/Contents/MacOS",
                                "-Da=/Apps/My App.app//Apps/My App.app", "-Dr=/rt", "-Dd=/Apps/My App.app|$JVM_RUNTIME",
                                "app.Main", "/Apps/My App.app/in", "$JVM_RUNTIME", "$APP_ROOT"},
                               2,
                               1},
                    VectorCase{
                        "UserHomeInOptionsAndArgumentsOnly",
                        [](LaunchState& s) {
                          s.userHome = "/home/first-last";
                          s.jvmOptions = {"-Dj=$USER_HOME/.j"};
                          s.defaultOptions = {"-Dd=$USER_HOME"};
                          s.jvmArguments = {"-ijpath", "$USER_HOME/.imagej"};
                          // The target is not expanded, unlike the options before it and the
                          // arguments after it.
                          s.mainTarget = "app.$USER_HOME";
                        },
                        {kExecutable, "-Djava.library.path=$APP_ROOT/Contents/MacOS", "-Dj=/home/first-last/.j",
                         "-Dd=/home/first-last", "app.$USER_HOME", "-ijpath", "/home/first-last/.imagej", "$APP_ROOT"},
                        1,
                        1},
                    VectorCase{"ModuleSwitchBeforeTheTarget",
                               [](LaunchState& s) {
                                 // Module mode puts "-m" directly before the target; the switch is
                                 // not included in optionCount.
                                 s.moduleMode = true;
                                 s.mainTarget = "app/$APP_ROOT.Main";
                                 s.jvmArguments = {"x"};
                               },
                               {kExecutable, "-Djava.library.path=$APP_ROOT/Contents/MacOS", "-m", "app/$APP_ROOT.Main",
                                "x", "$APP_ROOT"}},
                    VectorCase{"JarWithoutMainClass",
                               [](LaunchState& s) {
                                 // Without a main target the launcher jar takes its place behind
                                 // "-jar", which isn't counted as an option either.
                                 s.mainTarget.reset();
                                 s.launcherJar = "/Apps/My App.app/Contents/Java/app.jar";
                               },
                               {kExecutable, "-Djava.library.path=$APP_ROOT/Contents/MacOS", "-jar",
                                "/Apps/My App.app/Contents/Java/app.jar", "$APP_ROOT"}},
                    VectorCase{"JnlpHandsTheDeployJar",
                               [](LaunchState& s) {
                                 s.mainTarget = "com.sun.javaws.Main";
                                 s.deployJarPath = "/rt/lib/deploy.jar";
                                 // The switch and its value are separate entries, hence an option
                                 // count of 2. This row alone expects an application class path.
                                 s.jvmOptions = {"-classpath", "/rt/lib/deploy.jar"};
                                 s.jvmArguments = {"/tmp/jnlpFile.abcdef.jnlp"};
                               },
                               {kExecutable, "-Djava.library.path=$APP_ROOT/Contents/MacOS", "-classpath",
                                "/rt/lib/deploy.jar", "com.sun.javaws.Main", "/tmp/jnlpFile.abcdef.jnlp", "$APP_ROOT"},
                               2,
                               0,
                               "/rt/lib/deploy.jar"}),
    [](const auto& p) { return p.param.name; });

}  // namespace
