/*
 * Runs the bundle tool as a separate process with --jlink and judges it by its exit status, its
 * exact standard error, the modules in the linked image and what the finished launcher prints. A
 * fixture gives each test a temporary folder with a home, a tmp and an out folder; the derived
 * fixtures add sources compiled with the JDK's javac and jar, then a module path built from them.
 * The usual path is to build inputs, run the tool, read the image's release file, then start the
 * launcher in the same environment. Failure tests instead expect status 1 and an out folder that
 * is still empty.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support.hpp"
#include "support/text.hpp"
#include "tool_support.hpp"

namespace e2e {
namespace {

const fs::path kTool = MAKE_BUNDLE_BINARY;

using test_support::replaced;

// The modules a runtime image holds, from its release file.
std::set<std::string> imageModules(const fs::path& home) {
  // A release file that cannot be opened yields no lines, so the loop is skipped and the result is
  // the empty set.
  std::ifstream release(home / "release");
  for (std::string line; std::getline(release, line);) {
    if (!line.starts_with("MODULES=\"")) continue;
    // The prefix MODULES=" is 9 characters and the closing quote is one more, hence size minus 10.
    // For MODULES="java.base java.sql", 28 characters long, this takes 18 characters from position
    // 9: java.base java.sql. The stream then splits them at the spaces.
    std::istringstream names(line.substr(9, line.size() - 10));
    std::set<std::string> modules;
    for (std::string name; names >> name;) modules.insert(name);
    return modules;
  }
  // With no MODULES line the caller sees an empty set, so its module checks fail with a readable
  // message instead of an exception.
  return {};
}

// An application whose modules jdeps alone does not find, in three jars.
class LinkedRuntime : public testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from this function at once and keeps the test body from running, so none of
    // the folders below exist in a skipped test.
    if (!fs::exists(jdkHome() / "jmods")) GTEST_SKIP() << "the JDK " << jdkHome() << " has no jmods for jlink";
    fs::create_directories(temp.path() / "home");
    fs::create_directories(temp.path() / "tmp");
    // The out folder must exist and be empty before the tool runs: the failure tests call
    // fs::is_empty on it, which throws for a missing folder.
    fs::create_directories(out());
  }

  // Nothing but the tool writes here, so whatever is found after a failed run was left by the
  // tool.
  [[nodiscard]] fs::path out() const { return temp.path() / "out"; }
  [[nodiscard]] fs::path app() const { return out() / "Linked.app"; }
  [[nodiscard]] fs::path runtime() const { return app() / "Contents/PlugIns/runtime/Contents/Home"; }

  // Shared by the tool's run and the launcher's, so both see the same temporary home and the same
  // scan folder.
  [[nodiscard]] RunOptions environment() const {
    RunOptions options;
    options.env.emplace("HOME", (temp.path() / "home").string());
    options.env.emplace("TMPDIR", (temp.path() / "tmp").string());
    // No installed JDK for the launcher to fall back on.
    options.env.emplace("JAVA_HOME_SCAN_DIRS", (temp.path() / "tmp").string());
    return options;
  }

  // The caller's options go after the fixed ones and before the three jars. An option given again,
  // such as --jdk, therefore comes later on the command line than the one set here.
  RunResult make(const std::vector<std::string>& options) {
    RunOptions run = environment();
    // jlink and its class-data archive take a minute on a loaded machine.
    run.timeoutSeconds = 600;
    run.arguments = {"--main-class", "jlinkapp.Main", "--jlink", "--jdk", jdkHome().string(), "-o", app().string()};
    run.arguments.insert(run.arguments.end(), options.begin(), options.end());
    for (const char* jar : {"jlink-main.jar", "jlink-versioned.jar", "jlink-partial.jar"}) {
      run.arguments.push_back(javaFixture(jar).string());
    }
    // The local variable run hides the function of that name, so the call has to be qualified.
    return e2e::run(kTool, run);
  }

  // GoogleTest builds a new fixture object for each test, so no test sees another's folders. The
  // paths above are all derived from this one.
  TemporaryFolder temp;
};

// One image serves every kind of evidence: each jlink run costs seconds.
TEST_F(LinkedRuntime, HoldsTheModulesOfEveryEvidenceAndNoOthersAndStarts) {
  // --add-opens and its value are passed as two separate JVM options, while --add-exports carries
  // its value after an equals sign; both spellings have to lead to a module.
  const auto made = make({"--add-modules", "jdk.charsets", "--jvm-option", "--add-opens", "--jvm-option",
                          "java.desktop/java.awt=ALL-UNNAMED", "--jvm-option",
                          "--add-exports=java.naming/com.sun.jndi.ldap=ALL-UNNAMED", "--jvm-option",
                          "-Dprobe.factory=javax.management.ObjectName"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");

  // Pairs a module with the reason it is expected, so that a failure says which kind of evidence
  // was missed.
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
  // This check names the evidence behind a missing module; the comparison of whole sets below also
  // catches modules too many. Nine modules come from the table, and the other seven are java.base
  // and what those nine require, such as java.transaction.xa for java.sql.
  for (const auto& [what, module] : evidence) EXPECT_TRUE(modules.contains(module)) << module << " for " << what;
  // The evidence's modules and what they require, nothing else.
  EXPECT_EQ(modules, (std::set<std::string>{"java.base", "java.datatransfer", "java.desktop", "java.logging",
                                            "java.management", "java.naming", "java.net.http", "java.prefs",
                                            "java.scripting", "java.security.sasl", "java.sql", "java.transaction.xa",
                                            "java.xml", "jdk.charsets", "jdk.crypto.ec", "jdk.localedata"}));
  // What the image starts from instead of the JDK's own archive.
  EXPECT_TRUE(fs::is_regular_file(runtime() / "lib/server/classes.jsa"));

  const auto started = e2e::run(app() / "Contents/MacOS/launcher", environment());
  ASSERT_EQ(started.status, 0) << started.out << started.err;
  // One line from each way of reaching a module: by reflection, through the versioned classes and
  // from the partial jar. It proves that the modules work at run time, not just that they are
  // listed.
  EXPECT_EQ(started.out, "reflected:java.sql\nversioned:java.net.http\npartial:java.scripting\n");
}

// The machine's JDK with a jdeps that fails, as jdeps does on jars it cannot
// make sense of.
TEST_F(LinkedRuntime, TakesTheModulesOfTheClassesTheJarsNameWhenJdepsFails) {
  const fs::path jdk = temp.path() / "jdk";
  fs::create_directories(jdk / "bin");
  for (const char* entry : {"lib", "jmods", "release"}) fs::create_symlink(jdkHome() / entry, jdk / entry);
  // The tools are linked one by one into a real bin folder. Were bin itself a link, writing jdeps
  // below would write into the machine's JDK.
  for (const char* tool : {"java", "jimage", "jlink"}) fs::create_symlink(jdkHome() / "bin" / tool, jdk / "bin" / tool);
  // The line echoed here comes back in the tool's expected standard error after "jdeps failed: ",
  // so the two texts must change together.
  writeBytes(jdk / "bin/jdeps", "#!/bin/sh\necho 'Error: cannot read the jars' >&2\nexit 1\n");
  // The script needs the execute permission; without it the failure would be one of starting
  // jdeps, not of jdeps reporting an error.
  fs::permissions(jdk / "bin/jdeps", fs::perms::owner_all);

  // make has already passed --jdk with the real JDK. This second one follows it, and the expected
  // jdeps error appears only if the later one counts.
  const auto made = make({"--jdk", jdk.string()});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err,
            "make-bundle: jdeps failed: Error: cannot read the jars\n"
            "make-bundle: the runtime's modules are those of the classes the jars name\n");
  const auto modules = imageModules(runtime());
  // Only the presence of these modules is checked here, since the fallback may pick a different
  // set than jdeps would.
  for (const char* module : {"java.sql", "java.net.http", "java.scripting"}) {
    EXPECT_TRUE(modules.contains(module)) << module;
  }
  const auto started = e2e::run(app() / "Contents/MacOS/launcher", environment());
  ASSERT_EQ(started.status, 0) << started.out << started.err;
  EXPECT_EQ(started.out, "reflected:java.sql\nversioned:java.net.http\npartial:java.scripting\n");
}

// One row of the table: options that let the tool get as far as an image on which the application
// cannot start.
struct FailedStartCase {
  // Used as the test's name suffix, so it may hold only letters, digits and underscores, and must
  // be unique in the table.
  const char* name;
  std::vector<std::string> options;
  const char* error;  // the tool's whole standard error
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; otherwise it
// would dump the struct's bytes.
void PrintTo(const FailedStartCase& c, std::ostream* os) { *os << c.name; }

class ImageThatDoesNotStart : public LinkedRuntime, public testing::WithParamInterface<FailedStartCase> {};

// Status, message and folder are checked with EXPECT, so one run shows every difference. The
// comparison is with the whole error text, so an extra warning fails the test too.
TEST_P(ImageThatDoesNotStart, IsReportedAndLeavesNoBundle) {
  const auto made = make(GetParam().options);
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(made.err, GetParam().error);
  EXPECT_TRUE(fs::is_empty(out())) << "left in " << out();
}

// The first case expects the error to name both the missing module and the option that adds it.
// The second expects the Java runtime's own complaint to be passed on, in which the option appears
// without its plus sign.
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

// Java sources compiled and packed in the test: javac's and jar's
// arguments, run in the test's folder.
class CompiledApplication : public LinkedRuntime {
 protected:
  // Returns void because ASSERT_EQ needs that. A failure ends only this helper, not its caller, so
  // a test that calls it directly checks HasFatalFailure before going on.
  void tool(const char* name, std::vector<std::string> arguments) {
    // Creates the folder an archive goes into: --file in/plugins/logging.jar makes in/plugins. The
    // bound i + 1 keeps a trailing --file from reading past the end.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
      if (arguments[i] == "--file") fs::create_directories((temp.path() / arguments[i + 1]).parent_path());
    }
    // jar writes its working copy there, and no test leaves one in /tmp.
    arguments.insert(arguments.begin(), "-J-Djava.io.tmpdir=" + (temp.path() / "tmp").string());
    RunOptions options;
    options.arguments = std::move(arguments);
    // Relative paths in the arguments, such as src/app or classes/app, resolve against the test's
    // folder.
    options.workingDirectory = temp.path();
    const auto result = e2e::run(jdkHome() / "bin" / name, options);
    ASSERT_EQ(result.status, 0) << name << ": " << result.err;
  }

  // The path starts with a source root, then the package: in app/app/Main.java the first app is
  // the root and the second the package.
  void source(const std::string& path, const std::string& text) { writeBytes(temp.path() / "src" / path, text); }

  // Unlike make, this sets no main class and no jars; the caller supplies them. It also passes -q,
  // so standard error holds only what the tool reports despite it.
  RunResult makeBundle(std::vector<std::string> arguments) {
    RunOptions run = environment();
    run.timeoutSeconds = 600;
    arguments.insert(arguments.end(), {"--jlink", "--jdk", jdkHome().string(), "-q", "-o", app().string()});
    run.arguments = std::move(arguments);
    return e2e::run(kTool, run);
  }
};

// An application that loads its plug-ins itself: a jar of a plug-in
// folder, a class file in another, and a jar inside a plug-in's jar, none
// on the class path, each needing a module nothing else does.
TEST_F(CompiledApplication, TakesTheModulesOfThePlugInsItLoadsItself) {
  // Main resolves the plug-ins against the folder of its own jar, so they must keep their place
  // beside app.jar in the bundle. URLClassLoader reads a URL ending in a slash as a folder of
  // classes; Path drops the slash written here, and toUri adds it again because the folder exists.
  source(
      "app/app/Main.java",
      "package app;\n"
      "import java.net.URL;\n"
      "import java.net.URLClassLoader;\n"
      "import java.nio.file.Path;\n"
      "public class Main {\n"
      "  public static void main(String[] args) throws Exception {\n"
      "    Path home = Path.of(Main.class.getProtectionDomain().getCodeSource().getLocation().toURI()).getParent();\n"
      "    String[][] plugIns = {{\"plugins/logging.jar\", \"plugin.Logging\"}, {\"plugins/classes/\", "
      "\"plugin.Compiler\"}};\n"
      "    for (String[] plugIn : plugIns) {\n"
      "      try (URLClassLoader loader = new URLClassLoader(new URL[] {home.resolve(plugIn[0]).toUri().toURL()})) {\n"
      "        System.out.println(loader.loadClass(plugIn[1]).getMethod(\"run\").invoke(null));\n"
      "      }\n"
      "    }\n"
      "  }\n"
      "}\n");
  source("plugins/plugin/Logging.java",
         "package plugin;\npublic class Logging {\n  public static String run() {\n"
         "    return \"logging:\" + java.util.logging.Logger.getLogger(\"plugin\").getName();\n  }\n}\n");
  // ToolProvider lives in java.compiler. Only its class name is read, so the compiler itself, in
  // jdk.compiler, is not needed.
  source("plugins/plugin/Compiler.java",
         "package plugin;\npublic class Compiler {\n  public static String run() {\n"
         "    return \"compiler:\" + javax.tools.ToolProvider.class.getSimpleName();\n  }\n}\n");
  // Main never loads this class. It is there so that jdk.httpserver can enter the image only if
  // the jar inside the jar is read.
  source("inner/inner/Server.java",
         "package inner;\npublic class Server {\n  public static Object start() throws Exception {\n"
         "    return com.sun.net.httpserver.HttpServer.create();\n  }\n}\n");
  const fs::path in = temp.path() / "in";
  tool("javac", {"-d", "classes/app", "src/app/app/Main.java"});
  // Compiled straight into the input folder, so this plug-in arrives as a loose class file. The
  // other classes go to classes/, outside the input, and reach it only in jars.
  tool("javac", {"-d", "in/plugins/classes", "src/plugins/plugin/Compiler.java"});
  tool("javac", {"-d", "classes/logging", "src/plugins/plugin/Logging.java"});
  tool("javac", {"-d", "classes/inner", "src/inner/inner/Server.java"});
  tool("jar", {"--create", "--file", "in/app.jar", "--main-class", "app.Main", "-C", "classes/app", "."});
  tool("jar", {"--create", "--file", "in/plugins/logging.jar", "-C", "classes/logging", "."});
  tool("jar", {"--create", "--file", "bundle/lib/inner.jar", "-C", "classes/inner", "."});
  // With -C bundle the entry is named lib/inner.jar. The bundle folder is outside the input, so
  // inner.jar exists there only within bundle.jar.
  tool("jar", {"--create", "--file", "in/plugins/bundle.jar", "-C", "bundle", "lib/inner.jar"});
  if (HasFatalFailure()) return;

  const auto made = makeBundle({"--input", in.string(), "--main-jar", "app.jar"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  // Besides java.base there is one module for each plug-in: java.compiler for the class file,
  // java.logging for the jar and jdk.httpserver for the nested jar. Equality also rules out
  // falling back to a larger set.
  EXPECT_EQ(imageModules(runtime()),
            (std::set<std::string>{"java.base", "java.compiler", "java.logging", "jdk.httpserver"}));
  const auto started = e2e::run(app() / "Contents/MacOS/launcher", environment());
  ASSERT_EQ(started.status, 0) << started.out << started.err;
  EXPECT_EQ(started.out, "logging:plugin\ncompiler:ToolProvider\n");
}

// Modules on a module path the JVM options name, outside the application:
// lib.ui requires lib.base, an automatic module and, at compile time only,
// java.compiler; lib.base requires two JDK modules it names nowhere else;
// lib.extra requires two modules that are on no module path.
class ModulePathApplication : public CompiledApplication {
 protected:
  void SetUp() override {
    CompiledApplication::SetUp();
    // A skip in the base SetUp returns only from that function. Without this check the sources
    // would still be written and compiled for a test that will not run.
    if (IsSkipped()) return;
    // This source has no module-info, so its jar becomes an automatic module, which declares no
    // requirements: java.naming shows only in the class's code. Component 1 of the name a/b,
    // counted from 0, is b.
    source("legacy/legacy/Legacy.java",
           "package legacy;\npublic class Legacy {\n  public static String naming() throws Exception {\n"
           "    return new javax.naming.CompositeName(\"a/b\").get(1);\n  }\n}\n");
    source("modules/lib.base/module-info.java",
           "module lib.base {\n  requires java.prefs;\n  requires jdk.httpserver;\n  exports lib.base;\n}\n");
    source("modules/lib.base/lib/base/Base.java",
           "package lib.base;\npublic class Base {\n  public static String name() { return \"base\"; }\n}\n");
    source("modules/lib.ui/module-info.java",
           "module lib.ui {\n  requires lib.base;\n  requires legacy;\n  requires static java.compiler;\n"
           "  exports lib.ui;\n}\n");
    // Joins three proofs into one line: "base" from lib.base, "b" from the automatic module, and
    // "true" if java.prefs, which no class here uses, was resolved at startup.
    source("modules/lib.ui/lib/ui/Ui.java",
           "package lib.ui;\npublic class Ui {\n  public static String describe() throws Exception {\n"
           "    return lib.base.Base.name() + \" \" + legacy.Legacy.naming() + \" \"\n"
           "        + ModuleLayer.boot().findModule(\"java.prefs\").isPresent();\n  }\n}\n");
    // Empty modules that exist only so that lib.extra compiles. They are left out of the jars made
    // below, which is what makes them missing later.
    for (const char* module : {"lib.gone", "other.gone"}) {
      source(std::string("modules/") + module + "/module-info.java", std::string("module ") + module + " {}\n");
    }
    source("modules/lib.extra/module-info.java",
           "module lib.extra {\n  requires lib.gone;\n  requires other.gone;\n}\n");
    source("app/app/Main.java",
           "package app;\npublic class Main {\n  public static void main(String[] args) throws Exception {\n"
           "    System.out.println(lib.ui.Ui.describe());\n  }\n}\n");
    tool("javac", {"-d", "classes/legacy", "src/legacy/legacy/Legacy.java"});
    // The module name is taken from the file name with the version cut off: legacy-2.1.jar becomes
    // legacy, the name lib.ui requires. The jar must be in mods before the modules are compiled,
    // because javac looks for it there.
    tool("jar", {"--create", "--file", "mods/legacy-2.1.jar", "-C", "classes/legacy", "."});
    // With a module source path, javac writes each module to a folder of its own, such as
    // classes/modules/lib.ui, which the loop below packs one at a time.
    tool("javac", {"--module-source-path", "src/modules", "--module-path", "mods", "-d", "classes/modules", "-m",
                   "lib.base,lib.ui,lib.extra,lib.gone,other.gone"});
    for (const char* module : {"lib.base", "lib.ui", "lib.extra"}) {
      tool("jar", {"--create", "--file", std::string("mods/") + module + ".jar", "-C",
                   std::string("classes/modules/") + module, "."});
    }
    // Main has no module-info, so nothing in it requires lib.ui. It has to be named as a root
    // module, or javac would not find its package.
    tool("javac", {"--module-path", "mods", "--add-modules", "lib.ui", "-d", "classes/app", "src/app/app/Main.java"});
    tool("jar", {"--create", "--file", "app.jar", "-C", "classes/app", "."});
  }

  // The module path and --add-modules are given as JVM options, not as options of the tool, so the
  // tool has to find the modules by reading them. Option and folder are two separate values here.
  [[nodiscard]] std::vector<std::string> arguments(const std::string& modules) const {
    return {"--main-class",
            "app.Main",
            (temp.path() / "app.jar").string(),
            "--jvm-option",
            "--module-path",
            "--jvm-option",
            (temp.path() / "mods").string(),
            "--jvm-option",
            "--add-modules=" + modules};
  }
};

// The same application is built in each case; only the extra options and the resulting messages
// and paths differ.
struct ModulePathCase {
  const char* name;
  std::vector<std::string> options;
  const char* err;         // {mods} is the module path
  const char* modulePath;  // JVMOptions' module path: {mods} or in the bundle
};

void PrintTo(const ModulePathCase& c, std::ostream* os) { *os << c.name; }

class ModulePathResolution : public ModulePathApplication, public testing::WithParamInterface<ModulePathCase> {};

// The JDK modules that the module path's modules require come into the image
// in one jlink, whether the module path stays outside or comes in.
TEST_P(ModulePathResolution, LinksWhatTheModulesRequireInOnePass) {
  if (HasFatalFailure()) return;
  auto options = arguments("lib.ui");
  options.insert(options.end(), GetParam().options.begin(), GetParam().options.end());
  const auto made = makeBundle(options);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string mods = (temp.path() / "mods").string();
  // The temporary folder's path is known only at run time, so the table writes {mods} and it is
  // filled in here. The empty text of the second case stays empty: nothing may be reported.
  EXPECT_EQ(made.err, replaced(GetParam().err, "{mods}", mods));
  const auto modules = imageModules(runtime());
  // Each comes by another route: the first two from lib.base's declaration, java.naming from the
  // automatic module's code and java.compiler from a static requirement.
  for (const char* module : {"java.prefs", "jdk.httpserver", "java.naming", "java.compiler"}) {
    EXPECT_TRUE(modules.contains(module)) << module;
  }
  // The surrounding string tags make this match a whole value, so a longer path that merely
  // contains the expected one does not pass.
  EXPECT_NE(readFile(app() / "Contents/Info.plist")
                .find("<string>" + replaced(GetParam().modulePath, "{mods}", mods) + "</string>"),
            std::string::npos);
  const auto started = e2e::run(app() / "Contents/MacOS/launcher", environment());
  ASSERT_EQ(started.status, 0) << started.out << started.err;
  EXPECT_EQ(started.out, "base b true\n");
}

// Without --bring-outside the path stays as given and a warning names it. With it the path is
// rewritten to start at $APP_ROOT, and the warning must be gone.
INSTANTIATE_TEST_SUITE_P(
    Table, ModulePathResolution,
    testing::Values(ModulePathCase{"KeptOutside",
                                   {},
                                   "make-bundle: warning: the bundle needs files outside it, which its JVM options "
                                   "name: {mods}\n",
                                   "{mods}"},
                    ModulePathCase{"BroughtIn", {"--bring-outside"}, "", "$APP_ROOT/Contents/Java/mods"}),
    [](const auto& p) { return p.param.name; });

// Adding lib.extra as a root brings in its two absent requirements. Both must appear in one
// message, each with the module that requires it, so a run that stops at the first fails here.
TEST_F(ModulePathApplication, NamesEveryMissingModuleBeforeLinking) {
  if (HasFatalFailure()) return;
  auto options = arguments("lib.ui,lib.extra");
  options.emplace_back("--bring-outside");
  const auto made = makeBundle(options);
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(made.err,
            "make-bundle: the module path's modules require modules that are on neither the module path nor the JDK: "
            "lib.gone (required by lib.extra), other.gone (required by lib.extra)\n");
  EXPECT_TRUE(fs::is_empty(out())) << "left in " << out();
}

}  // namespace
}  // namespace e2e
