/*
 * Builds bundles with a linked runtime from three small jars and checks the image from both sides:
 * the modules its release file lists, and whether the bundle's launcher really starts on it.
 * LinkedRuntime holds the folders, the environment and the command line the tests share. They
 * differ in the options they add, in a JDK whose jdeps fails, and in applications that cannot
 * start on the image, where the tool must report why and leave nothing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support.hpp"
#include "tool_support.hpp"

namespace e2e {
namespace {

const fs::path kTool = MAKE_BUNDLE_BINARY;

// The modules a runtime image holds, from its release file.
std::set<std::string> imageModules(const fs::path& home) {
  std::ifstream release(home / "release");
  for (std::string line; std::getline(release, line);) {
    if (!line.starts_with("MODULES=\"")) continue;
    // Nine characters precede the names and a quote follows them, so ten are dropped in all. A
    // line of 28 characters naming java.base and java.sql leaves the 18 characters between the
    // quotes, which the stream splits at the space.
    std::istringstream names(line.substr(9, line.size() - 10));
    std::set<std::string> modules;
    for (std::string name; names >> name;) modules.insert(name);
    return modules;
  }
  // A missing release file ends here too, as the loop then reads no line. The empty set fails the
  // callers' checks, so a missing image is not taken for a good one.
  return {};
}

// An application whose modules jdeps alone does not find, in three jars.
class LinkedRuntime : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test's body from running, and it returns before the folders
    // are made.
    if (!fs::exists(jdkHome() / "jmods")) GTEST_SKIP() << "the JDK " << jdkHome() << " has no jmods for jlink";
    fs::create_directories(temp.path() / "home");
    fs::create_directories(temp.path() / "tmp");
    fs::create_directories(out());
  }

  [[nodiscard]] fs::path out() const { return temp.path() / "out"; }
  [[nodiscard]] fs::path app() const { return out() / "Linked.app"; }
  [[nodiscard]] fs::path runtime() const { return app() / "Contents/PlugIns/runtime/Contents/Home"; }

  // Shared by the tool and by the launcher it produces, so both see the same home and the same
  // lack of other JDKs.
  [[nodiscard]] RunOptions environment() const {
    RunOptions options;
    options.env.emplace("HOME", (temp.path() / "home").string());
    options.env.emplace("TMPDIR", (temp.path() / "tmp").string());
    // No installed JDK for the launcher to fall back on.
    options.env.emplace("JAVA_HOME_SCAN_DIRS", (temp.path() / "tmp").string());
    return options;
  }

  // The caller's options follow the fixed ones and the jars come last. The order matters: a test
  // that passes --jdk again relies on the later one being used.
  RunResult make(const std::vector<std::string>& options) {
    RunOptions run = environment();
    // jlink and its class-data archive take a minute on a loaded machine.
    run.timeoutSeconds = 600;
    run.arguments = {"--main-class", "jlinkapp.Main", "--jlink", "--jdk", jdkHome().string(), "-o", app().string()};
    run.arguments.insert(run.arguments.end(), options.begin(), options.end());
    for (const char* jar : {"jlink-main.jar", "jlink-versioned.jar", "jlink-partial.jar"}) {
      run.arguments.push_back(javaFixture(jar).string());
    }
    return e2e::run(kTool, run);
  }

  TemporaryFolder temp;
};

// One image serves every kind of evidence: each jlink run costs seconds.
TEST_F(LinkedRuntime, HoldsTheModulesOfEveryEvidenceAndNoOthersAndStarts) {
  // One --add-opens is split over two --jvm-option arguments, as a JVM accepts it, while
  // --add-exports is joined by an equals sign. The tool has to find the module in both forms.
  const auto made = make({"--add-modules", "jdk.charsets", "--jvm-option", "--add-opens", "--jvm-option",
                          "java.desktop/java.awt=ALL-UNNAMED", "--jvm-option",
                          "--add-exports=java.naming/com.sun.jndi.ldap=ALL-UNNAMED", "--jvm-option",
                          "-Dprobe.factory=javax.management.ObjectName"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");

  struct Evidence {
    const char* what;
    const char* module;
  };
  const std::vector<Evidence> evidence{
      {"Class.forName(\"java.sql.DriverManager\") alone", "java.sql"},
      {"the Java 17 version of a multi-release jar", "java.net.http"},
      {"a jar whose own dependency is missing", "java.scripting"},
      {"--add-modules, besides what the jars need", "jdk.charsets"},
      {"--add-opens MODULE/package given as two options", "java.desktop"},
      {"--add-exports=MODULE/package", "java.naming"},
      {"a -D value naming a JDK class", "java.management"},
      {"German texts in a jar", "jdk.localedata"},
      {"an https address in a class", "jdk.crypto.ec"},
  };
  const auto modules = imageModules(runtime());
  // Checked one by one before the whole set is compared, so a missing module is reported with the
  // evidence that should have brought it.
  for (const auto& [what, module] : evidence) EXPECT_TRUE(modules.contains(module)) << module << " for " << what;
  // The evidence's modules and what they require, nothing else.
  EXPECT_EQ(modules, (std::set<std::string>{"java.base", "java.datatransfer", "java.desktop", "java.logging",
                                            "java.management", "java.naming", "java.net.http", "java.prefs",
                                            "java.scripting", "java.security.sasl", "java.sql", "java.transaction.xa",
                                            "java.xml", "jdk.charsets", "jdk.crypto.ec", "jdk.localedata"}));
  // What the image starts from instead of the JDK's own archive.
  EXPECT_TRUE(fs::is_regular_file(runtime() / "lib/server/classes.jsa"));

  // The release file says what was linked; starting the bundle shows that it is enough. The output
  // has one line for each of the three modules that the jars reach in ways that are hard to see.
  const auto started = e2e::run(app() / "Contents/MacOS/launcher", environment());
  ASSERT_EQ(started.status, 0) << started.out << started.err;
  EXPECT_EQ(started.out, "reflected:java.sql\nversioned:java.net.http\npartial:java.scripting\n");
}

// The machine's JDK with a jdeps that fails, as jdeps does on jars it cannot
// make sense of.
TEST_F(LinkedRuntime, TakesTheModulesOfTheClassesTheJarsNameWhenJdepsFails) {
  const fs::path jdk = temp.path() / "jdk";
  fs::create_directories(jdk / "bin");
  // Links keep this JDK cheap and real: the modules and tools are the machine's own, and jdeps is
  // the one tool left out here and written as a failing script below.
  for (const char* entry : {"lib", "jmods", "release"}) fs::create_symlink(jdkHome() / entry, jdk / entry);
  for (const char* tool : {"java", "jimage", "jlink"}) fs::create_symlink(jdkHome() / "bin" / tool, jdk / "bin" / tool);
  writeBytes(jdk / "bin/jdeps", "#!/bin/sh\necho 'Error: cannot read the jars' >&2\nexit 1\n");
  fs::permissions(jdk / "bin/jdeps", fs::perms::owner_all);

  // This --jdk comes after the one make has already given and replaces it; the error expected
  // below comes from this folder's jdeps.
  const auto made = make({"--jdk", jdk.string()});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err,
            "make-bundle: jdeps failed: Error: cannot read the jars\n"
            "make-bundle: the runtime's modules are those of the classes the jars name\n");
  const auto modules = imageModules(runtime());
  // Just these three are required, not an exact set as above, because they are what the
  // application needs in order to start.
  for (const char* module : {"java.sql", "java.net.http", "java.scripting"}) {
    EXPECT_TRUE(modules.contains(module)) << module;
  }
  const auto started = e2e::run(app() / "Contents/MacOS/launcher", environment());
  ASSERT_EQ(started.status, 0) << started.out << started.err;
  EXPECT_EQ(started.out, "reflected:java.sql\nversioned:java.net.http\npartial:java.scripting\n");
}

// An application that links but cannot start. The options go to the tool, and error includes the
// prefix and the final newline because it is compared whole.
struct FailedStartCase {
  const char* name;
  std::vector<std::string> options;
  const char* error;  // the tool's whole standard error
};

void PrintTo(const FailedStartCase& c, std::ostream* os) { *os << c.name; }

class ImageThatDoesNotStart : public LinkedRuntime, public testing::WithParamInterface<FailedStartCase> {};

TEST_P(ImageThatDoesNotStart, IsReportedAndLeavesNoBundle) {
  const auto made = make(GetParam().options);
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(made.err, GetParam().error);
  // The whole out folder has to be empty, so neither the finished bundle nor a staging folder
  // beside it may remain.
  EXPECT_TRUE(fs::is_empty(out())) << "left in " << out();
}

// The two cases fail for different reasons and need different advice: a module missing from the
// image, for which the message names the option that adds it, and an option the runtime itself
// refuses, where the runtime's own words are passed on.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageThatDoesNotStart,
    testing::Values(
        // The system class loader loads java.rmi.Naming by a name it builds
        // as the runtime starts: no jar, option or jdeps names the module.
        FailedStartCase{"ModuleNothingNames",
                        {"--jvm-option", "-Djava.system.class.loader=jlinkapp.ComputedLoader"},
                        "make-bundle: the runtime image lacks the module java.rmi, which the application needs for "
                        "java.rmi.Naming; add it with --add-modules java.rmi\n"},
        FailedStartCase{"OptionTheRuntimeRefuses",
                        {"--jvm-option", "-XX:+NoSuchOption"},
                        "make-bundle: the application does not start on the runtime image: Unrecognized VM option "
                        "'NoSuchOption'\n"}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace e2e
