// Applications as they ship: a folder with files beside the jars, a class
// path in the order the user gives, a main jar's manifest honoured, the JDK
// for jlink found where Debian puts it, and progress on standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "make_bundle_fixture.hpp"

namespace e2e {
namespace {

// The application's folder as it ships: its main jar and one helper at the
// top, the other helper in lib/, a resource folder beside them.
class ApplicationInput : public testing::Test {
 protected:
  // googletest builds a new fixture object for each test, so this layout is made afresh and a test
  // may add to it. The temp member is declared below but is already constructed when this body
  // runs, since members are initialised before the body.
  ApplicationInput() {
    fs::create_directories(temp.path() / "home");
    fs::create_directories(out());
    scannedJdks(temp.path());
    fs::create_directories(input() / "lib");
    fs::copy_file(javaFixture("app-main.jar"), input() / "app-main.jar");
    fs::copy_file(javaFixture("app-helper-a.jar"), input() / "app-helper-a.jar");
    fs::copy_file(javaFixture("app-helper-b.jar"), input() / "lib/app-helper-b.jar");
    // The text comes back in the expected output as "resource=plain modes" wherever the whole
    // folder goes into the bundle. Where jars alone are given, the cases expect
    // "resource=missing".
    writeBytes(input() / "modes/catalog", "plain modes\n");
  }

  [[nodiscard]] fs::path input() const { return temp.path() / "in"; }
  // Where a main jar lies with the files its manifest names.
  [[nodiscard]] fs::path dist() const { return temp.path() / "dist"; }
  [[nodiscard]] fs::path out() const { return temp.path() / "out"; }
  // The parent, out(), exists from the constructor on, while App.app itself is left for the tool
  // to make.
  [[nodiscard]] fs::path app() const { return out() / "App.app"; }

  // The base environment for both the tool and the finished launcher. HOME and the folders scanned
  // for JDKs lie below the test's own temporary folder, so that what they lead to does not depend
  // on the user's home.
  [[nodiscard]] RunOptions options() const {
    RunOptions options;
    options.env.emplace("HOME", (temp.path() / "home").string());
    options.env.emplace("JAVA_HOME_SCAN_DIRS", (temp.path() / "jvm").string());
    return options;
  }

  // {in}, {dist}, {out}, {main}, {a} and {b} stand for the folders and jars;
  // {a%} for {a} with each '/' encoded as a URL's %2F.
  [[nodiscard]] std::vector<std::pair<std::string, std::string>> names() const {
    // A path such as /x/a.jar becomes %2Fx%2Fa.jar. Other characters are kept as they are, so this
    // is no general URL encoder.
    std::string encoded;
    for (const char c : javaFixture("app-helper-a.jar").string())
      encoded += c == '/' ? std::string("%2F") : std::string(1, c);
    // The closing brace is part of each key, so {a} does not match inside {a%}. A new placeholder
    // used in a table below needs an entry here.
    return {{"{a%}", encoded},
            {"{a}", javaFixture("app-helper-a.jar").string()},
            {"{b}", javaFixture("app-helper-b.jar").string()},
            {"{dist}", dist().string()},
            {"{in}", input().string()},
            {"{main}", javaFixture("app-main.jar").string()},
            {"{out}", out().string()}};
  }
  // Used on arguments and on expected messages alike, so that a table fixed at start-up can speak
  // of paths known only once the fixture exists.
  [[nodiscard]] std::string substituted(std::string text) const {
    return test_support::substituted(std::move(text), names());
  }

  // Arguments without placeholders, such as app().string(), pass through the substitution too, so
  // tests can mix literal paths with names like {in}. Values in env are not substituted.
  RunResult make(const std::vector<std::string>& arguments, const Environment& env = {}) {
    std::vector<std::string> all;
    for (const auto& argument : arguments) all.push_back(substituted(argument));
    return runTool(all, env);
  }

  // Takes arguments as they are, without substitution; make() does that first. Whatever env holds
  // is laid over options(), so a test can replace a single variable and keep the others.
  RunResult runTool(const std::vector<std::string>& arguments, const Environment& env) {
    RunOptions run = options();
    run.arguments = arguments;
    // Indexing overwrites an entry that options() already made, where emplace would keep the old
    // one. The refusal tests need this to point JAVA_HOME_SCAN_DIRS at an empty folder.
    for (const auto& [name, value] : env) run.env[name] = value;
    // The qualifier is needed: the local variable run hides the function of that name.
    return e2e::run(kTool, run);
  }

  // The root of every path the fixture hands out: input(), dist(), out() and app() are computed
  // from it on each call and create nothing themselves.
  TemporaryFolder temp;
};

struct ClassPathCase {
  const char* name;
  std::vector<std::string> arguments;  // what to start; the output is App.app
  // Compared whole, so the three lines must come in this order, each with its newline.
  const char* expected;                // what the application prints
};

// googletest finds this overload through the namespace of the parameter's type and uses it to show
// a case by name instead of dumping its bytes. It has to stay in the same namespace as the struct.
void PrintTo(const ClassPathCase& c, std::ostream* os) { *os << c.name; }

// ApplicationInput is already a testing::Test, so only the parameter interface is added; deriving
// from TestWithParam as well would bring in a second Test base.
class ClassPath : public ApplicationInput, public testing::WithParamInterface<ClassPathCase> {};

// Two jars hold app.Helper: the one earlier on the class path answers, as
// with java -cp. The manifest's Add-Opens lets the application reach
// String's fields on JDK 17, which refuses that to anyone not opened to.
TEST_P(ClassPath, IsTheOneGivenAndTheManifestIsHonoured) {
  // A copy, because the parameter is shared and const while the output options still have to be
  // appended.
  std::vector<std::string> arguments = GetParam().arguments;
  arguments.insert(arguments.end(), {"--quiet", "-o", app().string()});
  const auto made = make(arguments);
  // Stops the test here on failure, since there would be no launcher to run below.
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out + made.err, "");
  // The launcher gets the environment of options() too, so it looks for its Java among the same
  // folders as the tool did.
  const auto result = run(app() / "Contents/MacOS/launcher", options());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, GetParam().expected);
  EXPECT_EQ(result.err, "");
}

// The helper line shows which jar won. For {b} {main} {a} it is b, because {b} precedes {a}; the
// place of {main} does not matter. With --input and no jars named, only the top of the folder
// counts, so lib/app-helper-b.jar stays off and a answers. Naming lib/app-helper-b.jar before
// app-helper-a.jar turns that to b. The last argument makes the case's name the test's suffix, so
// names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, ClassPath,
                         testing::Values(ClassPathCase{"MainClassWithTheFirstHelperFirst",
                                                       {"--main-class", "app.Main", "{main}", "{a}", "{b}"},
                                                       "resource=missing\nhelper=a\nopened=true\n"},
                                         ClassPathCase{"MainClassWithTheSecondHelperFirst",
                                                       {"--main-class", "app.Main", "{b}", "{main}", "{a}"},
                                                       "resource=missing\nhelper=b\nopened=true\n"},
                                         ClassPathCase{"MainJarWithMoreJars",
                                                       {"--main-jar", "{main}", "{b}", "{a}"},
                                                       "resource=missing\nhelper=b\nopened=true\n"},
                                         ClassPathCase{"FolderWithTheJarsItsTopHolds",
                                                       {"--input", "{in}", "--main-class", "app.Main"},
                                                       "resource=plain modes\nhelper=a\nopened=true\n"},
                                         ClassPathCase{"FolderWithItsMainJarAlone",
                                                       {"--input", "{in}", "--main-jar", "app-main.jar"},
                                                       "resource=plain modes\nhelper=a\nopened=true\n"},
                                         ClassPathCase{"FolderWithJarsNamedInIt",
                                                       {"--input", "{in}", "--main-jar", "app-main.jar",
                                                        "lib/app-helper-b.jar", "app-helper-a.jar"},
                                                       "resource=plain modes\nhelper=b\nopened=true\n"}),
                         [](const auto& p) { return p.param.name; });

class Refused : public ApplicationInput, public testing::WithParamInterface<RefusedCase> {};

// No JDK to be found, and nothing written in the output folder nor in the
// application's.
TEST_P(Refused, WithOneClearMessageAndNothingWritten) {
  // An existing folder with nothing in it, so the scan itself finds no JDK.
  fs::create_directories(temp.path() / "empty");
  // Closes the three ways to a JDK together: the variable, a javac on PATH and the scanned
  // folders. It applies to every case, so the refusals about jars and folders have to come out the
  // same without any JDK.
  const Environment noJdk{{"JAVA_HOME", std::nullopt},
                          {"PATH", "/usr/sbin:/sbin"},
                          {"JAVA_HOME_SCAN_DIRS", (temp.path() / "empty").string()}};
  // The case's texts still hold placeholders here; names() goes along to resolve them, which is
  // why the callback uses runTool() and not make(). The application's folder is watched besides
  // the output folder because one case asks for the bundle inside it.
  expectRefused(GetParam(), {.make =
                                 [&](const auto& arguments, const auto& env) {
                                   // Three layers result, the later winning: options(), then
                                   // noJdk, then what the case itself sets. The copy keeps one
                                   // call's changes out of the next.
                                   Environment changed = noJdk;
                                   for (const auto& [name, value] : env) changed[name] = value;
                                   return runTool(arguments, changed);
                                 },
                             .names = names(),
                             .unchanged = {out(), input()}});
}

// Status 1 goes with files and folders that do not fit, status 2 with options that cannot be
// carried out as given. In JarOutsideTheFolder the jar does exist: {in}/lib/../app-main.jar is
// {in}/app-main.jar, but that lies above the folder named by --input. In FolderWithoutJars,
// {in}/modes holds just the catalog file.
INSTANTIATE_TEST_SUITE_P(
    Table, Refused,
    testing::Values(
        RefusedCase{"JarOutsideTheFolder",
                    {"--input", "{in}/lib", "--main-jar", "../app-main.jar", "-o", "{out}/App.app"},
                    1,
                    "the jar ../app-main.jar is no file in the application's folder {in}/lib"},
        RefusedCase{"JarMissingFromTheFolder",
                    {"--input", "{in}", "--main-class", "app.Main", "app-main.jar", "gone.jar", "-o", "{out}/App.app"},
                    1,
                    "the jar gone.jar is no file in the application's folder {in}"},
        RefusedCase{"FolderWithoutJars",
                    {"--input", "{in}/modes", "--main-class", "app.Main", "-o", "{out}/App.app"},
                    1,
                    "the application's folder {in}/modes holds no jar"},
        RefusedCase{"BundleInsideTheFolder",
                    {"--input", "{in}", "--main-class", "app.Main", "-o", "{in}/App.app"},
                    1,
                    "{in}/App.app is inside the application's folder {in} that the bundle copies"},
        RefusedCase{"FolderWithAModule",
                    {"--input", "{in}", "--module", "app/app.Main", "--module-path", "{in}", "-o", "{out}/App.app"},
                    2,
                    "--input takes --main-class or --main-jar: a module's jars go on the --module-path"},
        RefusedCase{"JlinkWithoutAnyJdk",
                    {"--jlink", "--main-class", "app.Main", "-o", "{out}/App.app", "{main}", "{a}"},
                    2,
                    "--jlink found no JDK: give one with --jdk or JAVA_HOME"}),
    [](const auto& p) { return p.param.name; });

// Debian sets no JAVA_HOME: the JDK of the javac on PATH links the image.
TEST_F(ApplicationInput, JlinkTakesTheJdkOfTheJavacOnPath) {
  fs::create_directories(temp.path() / "bin");
  // Only javac is linked, with no jlink beside the link, so the tool has to follow the link to its
  // target to reach the rest of the JDK.
  fs::create_symlink(jdkHome() / "bin/javac", temp.path() / "bin/javac");
  // The folder with the link comes first on PATH, ahead of any javac in /usr/bin. JAVA_HOME is
  // given as nullopt so that a value from the surrounding environment cannot supply the JDK
  // instead.
  const auto made = make({"--jlink", "--quiet", "--main-class", "app.Main", "-o", app().string(), "{main}", "{a}"},
                         {{"JAVA_HOME", std::nullopt}, {"PATH", (temp.path() / "bin").string() + ":/usr/bin:/bin"}});
  ASSERT_EQ(made.status, 0) << made.err;
  // The linked image is a Linux runtime, recognisable by the .so, placed in the folder layout of a
  // macOS bundle.
  EXPECT_TRUE(fs::is_regular_file(app() / "Contents/PlugIns/runtime/Contents/Home/lib/libjli.so"));
  const auto result = run(app() / "Contents/MacOS/launcher", options());
  EXPECT_EQ(result.out, "resource=missing\nhelper=a\nopened=true\n") << result.err;
}

// Each step as it starts and ends, with its time, after the installed
// runtime the bundle starts on; nothing with --quiet.
TEST_F(ApplicationInput, SaysEachStepUnlessQuiet) {
  const auto made = make({"--input", "{in}", "--main-class", "app.Main", "-o", app().string()});
  ASSERT_EQ(made.status, 0) << made.err;
  std::vector<std::string> lines;
  std::istringstream output(made.out);
  // getline drops the newline and yields no extra empty line after the last one, so the count
  // below is the number of lines printed.
  for (std::string line; std::getline(output, line);) lines.push_back(line);
  // Has to be an ASSERT: the checks below index lines[0] to lines[4].
  ASSERT_EQ(lines.size(), 5U) << made.out;
  // The order is by name, so app-helper-a.jar precedes app-main.jar although the latter holds the
  // main class. The jar in lib/ is not at the top and is not mentioned.
  EXPECT_EQ(lines[0], substituted("make-bundle: the class path is app-helper-a.jar, app-main.jar: the jars at the top "
                                  "of {in} by name (jars named after the options give it otherwise)"));
  // Only the two ends are compared, because the exact Java 17 release in between depends on the
  // machine. The path is made canonical since the message gives the JDK's folder with links
  // resolved.
  EXPECT_TRUE(lines[1].starts_with("make-bundle: the bundle starts here on Java 17") &&
              lines[1].ends_with(" in " + fs::canonical(jdkHome()).string() +
                                 ", the newest installed of Java 7 and later (--jvm-max-version names the newest "
                                 "Java it may take)"))
      << lines[1];
  EXPECT_EQ(lines[2], "make-bundle: copying the application...");
  // The elapsed time differs from run to run, so the text around it is checked and the number is
  // not.
  EXPECT_TRUE(lines[3].starts_with("make-bundle: copying the application: done in ") && lines[3].ends_with(" s"))
      << lines[3];
  EXPECT_TRUE(lines[4].starts_with("make-bundle: made " + app().string() + " in ") && lines[4].ends_with(" s"))
      << lines[4];
  EXPECT_EQ(made.err, "");
  // The bundle of the first run still lies at the same path, hence -f. This also covers -q, the
  // short form of --quiet used elsewhere.
  const auto quiet = make({"--input", "{in}", "--main-class", "app.Main", "-q", "-f", "-o", app().string()});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out + quiet.err, "");
}

// The jars of the application's folder the tool put on the class path, when
// it chose them, are named before the work starts.
struct ChosenCase {
  const char* name;
  std::vector<std::string> arguments;
  // May hold placeholders such as {in}; they are substituted before the comparison.
  const char* firstLine;
};

void PrintTo(const ChosenCase& c, std::ostream* os) { *os << c.name; }

class ChosenJars : public ApplicationInput, public testing::WithParamInterface<ChosenCase> {};

TEST_P(ChosenJars, AreNamedFirst) {
  std::vector<std::string> arguments = GetParam().arguments;
  // No --quiet here, as the line under test is part of the progress output.
  arguments.insert(arguments.end(), {"-o", app().string()});
  const auto made = make(arguments);
  ASSERT_EQ(made.status, 0) << made.err;
  // The line naming the installed runtime comes after the jars, before the
  // work; it says the same for every case.
  std::istringstream output(made.out);
  std::string first;
  // The body is empty because the condition does the work: it reads on while lines name the
  // installed runtime and leaves the first other line in first. The read stands before the prefix
  // test, so the loop also ends when the output runs out, and the comparison below then fails.
  while (std::getline(output, first) && first.starts_with("make-bundle: the bundle starts here on ")) {
  }
  EXPECT_EQ(first, substituted(GetParam().firstLine)) << made.out;
  EXPECT_EQ(made.err, "");
}

// In the first case the main jar leads although app-helper-a.jar sorts before it; only the other
// jars go by name. In the second the user chose the jars, so no class path is announced and the
// first line is already that of the copying.
INSTANTIATE_TEST_SUITE_P(
    Table, ChosenJars,
    testing::Values(ChosenCase{"MainJarWithoutClassPath",
                               {"--input", "{in}", "--main-jar", "app-main.jar"},
                               "make-bundle: the class path is app-main.jar, app-helper-a.jar: the main jar, whose "
                               "manifest names no Class-Path, then the other jars at the top of {in} by name (jars "
                               "named after the options give it otherwise)"},
                    ChosenCase{"JarsNamed",
                               {"--input", "{in}", "--main-jar", "app-main.jar", "lib/app-helper-b.jar"},
                               "make-bundle: copying the application..."}),
    [](const auto& p) { return p.param.name; });

// A main jar whose manifest names its class path, and the files it names
// placed in {dist} ("{a}" and "{b}" are the helpers' jars; a path ending in
// '/' gets the classes of one).
struct ManifestCase {
  const char* name;
  // Entries are separated by blanks and read as relative URLs, so a blank within a name is written
  // %20. Placeholders are allowed.
  const char* classPath;
  // Pairs of a path below {dist} and the jar to put there. The file's name need not match the jar:
  // one case stores {a} as app-helper-b.jar.
  std::vector<std::pair<std::string, std::string>> beside;
  std::vector<std::string> arguments;  // what to start; the output is App.app
  int status;
  const char* err;                    // make-bundle's standard error
  // Left empty where the tool is to refuse, since the test returns before looking at it.
  std::vector<std::string> inBundle;  // the files below Contents/Java, sorted
  const char* expected;               // what the application prints
};

void PrintTo(const ManifestCase& c, std::ostream* os) { *os << c.name; }

class ManifestClassPath : public ApplicationInput, public testing::WithParamInterface<ManifestCase> {
 protected:
  // Runs the JDK's own jar program without the environment of options(). The folder matters for
  // --extract, which unpacks into the working directory; the --update call passes full paths and
  // leaves it out.
  [[nodiscard]] RunResult jarTool(std::vector<std::string> arguments, const fs::path& folder = {}) const {
    RunOptions options;
    options.arguments = std::move(arguments);
    options.workingDirectory = folder;
    return run(jdkHome() / "bin/jar", options);
  }
};

// The bundle holds what the manifest names beside the jar, where the
// manifest leads, and starts as java -jar would; what lies elsewhere stays
// there, named in a warning, and a file the manifest names that is missing
// stops the tool.
TEST_P(ManifestClassPath, ComesAlongOrIsNamed) {
  const auto& c = GetParam();
  for (const auto& [path, jar] : c.beside) {
    // A path may climb out: ../app-helper-a.jar ends up beside dist rather than in it, which is
    // what makes that entry lie outside the jar's folder.
    const fs::path place = dist() / path;
    fs::create_directories(place.parent_path());
    if (path.ends_with('/')) {
      fs::create_directories(place);
      // Unpacking gives the manifest as well as the class, so META-INF/MANIFEST.MF turns up among
      // the expected files of FolderOfClasses.
      ASSERT_EQ(jarTool({"--extract", "--file", substituted(jar)}, place).status, 0);
    } else {
      fs::copy_file(substituted(jar), place);
    }
  }
  // Needed for cases with nothing beside the jar, such as AbsoluteEntry, where the loop has not
  // created the folder. If it exists, this does nothing.
  fs::create_directories(dist());
  // The jar is altered next, so it must be a copy; the fixture jar is shared with the other tests.
  fs::copy_file(javaFixture("app-main.jar"), dist() / "app-main.jar");
  // The closing newline matters: the jar tool does not take in a last manifest line that lacks
  // one.
  writeBytes(temp.path() / "manifest.txt", "Class-Path: " + substituted(c.classPath) + "\n");
  // The update merges the Class-Path into the manifest already in the jar. Its other entries stay,
  // which the expected "opened=true" relies on, as that comes from Add-Opens.
  const auto updated = jarTool({"--update", "--file", (dist() / "app-main.jar").string(), "--manifest",
                                (temp.path() / "manifest.txt").string()});
  ASSERT_EQ(updated.status, 0) << updated.err;

  std::vector<std::string> arguments = c.arguments;
  arguments.insert(arguments.end(), {"--quiet", "-o", app().string()});
  const auto made = make(arguments);
  // EXPECT rather than ASSERT, so that a wrong status is reported together with the message that
  // explains it.
  EXPECT_EQ(made.status, c.status);
  EXPECT_EQ(made.err, substituted(c.err));
  EXPECT_EQ(made.out, "");
  // A refusal must leave the output folder as the constructor made it, empty. There is then no
  // bundle to inspect or start.
  if (c.status != 0) {
    EXPECT_TRUE(fs::is_empty(out()));
    return;
  }
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(app() / "Contents/Java")) {
    if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(app() / "Contents/Java").string());
  }
  // Directory iteration has no fixed order. The sort is by character code, capitals before small
  // letters, so classes/META-INF comes before classes/app in the expected lists.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, c.inBundle);
  // This is where ../app-helper-a.jar would land if the entry were simply appended to
  // Contents/Java, one level too high.
  EXPECT_FALSE(fs::exists(app() / "Contents/app-helper-a.jar"));
  // Shows that the bundle starts from a jar rather than from a named main class. Just the key is
  // looked for, not its value.
  EXPECT_NE(readFile(app() / "Contents/Info.plist").find("<key>JVMJARLauncher</key>"), std::string::npos);
  const auto result = run(app() / "Contents/MacOS/launcher", options());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, c.expected);
  EXPECT_EQ(result.err, "");
}

// In JarInAFolderBesideIt the manifest names one jar twice and the main jar itself, yet each is in
// the bundle once. AbsoluteEntry still prints helper=a because {a} exists on this machine, outside
// the bundle. {a%} leads to the same file but is left out, so b answers. In
// FolderWhoseMainJarNamesItsClassPath, app-helper-a.jar is copied with the folder while the
// manifest decides the order, giving b. In EntryInTheWayOfANamedJar two different files share one
// name, so neither may silently replace the other.
INSTANTIATE_TEST_SUITE_P(
    Table, ManifestClassPath,
    testing::Values(
        ManifestCase{"JarInAFolderBesideIt",
                     "lib/app-helper-b.jar ./lib/app-helper-b.jar app-main.jar",
                     {{"lib/app-helper-b.jar", "{b}"}},
                     {"--main-jar", "{dist}/app-main.jar"},
                     0,
                     "",
                     {"app-main.jar", "lib/app-helper-b.jar"},
                     "resource=missing\nhelper=b\nopened=true\n"},
        ManifestCase{"NameWithABlank",
                     "my%20libs/app-helper-a.jar",
                     {{"my libs/app-helper-a.jar", "{a}"}},
                     {"--main-jar", "{dist}/app-main.jar"},
                     0,
                     "",
                     {"app-main.jar", "my libs/app-helper-a.jar"},
                     "resource=missing\nhelper=a\nopened=true\n"},
        ManifestCase{"FolderOfClasses",
                     "classes/",
                     {{"classes/", "{b}"}},
                     {"--main-jar", "{dist}/app-main.jar"},
                     0,
                     "",
                     {"app-main.jar", "classes/META-INF/MANIFEST.MF", "classes/app/Helper.class"},
                     "resource=missing\nhelper=b\nopened=true\n"},
        ManifestCase{"AbsoluteEntry",
                     "{a}",
                     {},
                     {"--main-jar", "{dist}/app-main.jar"},
                     0,
                     "make-bundle: warning: the bundle needs files outside it, which {dist}/app-main.jar's manifest "
                     "puts on the class path: {a}\n",
                     {"app-main.jar"},
                     "resource=missing\nhelper=a\nopened=true\n"},
        ManifestCase{"EntryOutOfTheJarsFolder",
                     "../app-helper-a.jar lib/app-helper-b.jar",
                     {{"../app-helper-a.jar", "{a}"}, {"lib/app-helper-b.jar", "{b}"}},
                     {"--main-jar", "{dist}/app-main.jar"},
                     0,
                     "make-bundle: warning: the bundle leaves out ../app-helper-a.jar, which {dist}/app-main.jar's "
                     "manifest puts on the class path from outside the jar's folder\n",
                     {"app-main.jar", "lib/app-helper-b.jar"},
                     "resource=missing\nhelper=b\nopened=true\n"},
        ManifestCase{"EncodedSlash",
                     "{a%} lib/app-helper-b.jar",
                     {{"lib/app-helper-b.jar", "{b}"}},
                     {"--main-jar", "{dist}/app-main.jar"},
                     0,
                     "make-bundle: warning: the bundle leaves out {a%}, which {dist}/app-main.jar's manifest puts on "
                     "the class path from outside the jar's folder\n",
                     {"app-main.jar", "lib/app-helper-b.jar"},
                     "resource=missing\nhelper=b\nopened=true\n"},
        // The folder is trusted as it stands: its other jars stay off.
        ManifestCase{"FolderWhoseMainJarNamesItsClassPath",
                     "lib/app-helper-b.jar {a}",
                     {{"lib/app-helper-b.jar", "{b}"}, {"app-helper-a.jar", "{a}"}},
                     {"--input", "{dist}", "--main-jar", "app-main.jar"},
                     0,
                     "make-bundle: warning: the bundle needs files outside it, which {dist}/app-main.jar's manifest "
                     "puts on the class path: {a}\n",
                     {"app-helper-a.jar", "app-main.jar", "lib/app-helper-b.jar"},
                     "resource=missing\nhelper=b\nopened=true\n"},
        ManifestCase{"MissingEntry",
                     "lib/app-helper-b.jar lib/gone.jar",
                     {{"lib/app-helper-b.jar", "{b}"}},
                     {"--main-jar", "{dist}/app-main.jar"},
                     1,
                     "make-bundle: {dist}/app-main.jar's manifest puts lib/gone.jar on the class path, and "
                     "{dist}/lib/gone.jar does not exist\n",
                     {},
                     ""},
        ManifestCase{"EntryInTheWayOfANamedJar",
                     "app-helper-b.jar",
                     {{"app-helper-b.jar", "{a}"}},
                     {"--main-jar", "{dist}/app-main.jar", "{b}"},
                     1,
                     "make-bundle: {dist}/app-main.jar's manifest puts app-helper-b.jar on the class path, which the "
                     "bundle cannot hold beside the jar {b}: both would be Contents/Java/app-helper-b.jar\n",
                     {},
                     ""}),
    [](const auto& p) { return p.param.name; });

// Links in the application's folder that lead nowhere have nothing to copy:
// the bundle is made without them, and each is named, the first five of many.
struct LinksCase {
  const char* name;
  std::vector<std::string> links;  // below {in}, each to ../missing/ and its name
  const char* err;
};

void PrintTo(const LinksCase& c, std::ostream* os) { *os << c.name; }

class LinksToNothing : public ApplicationInput, public testing::WithParamInterface<LinksCase> {};

TEST_P(LinksToNothing, AreNamedAndLeftOut) {
  for (const auto& link : GetParam().links) {
    fs::create_directories((input() / link).parent_path());
    // A relative link is resolved from the folder it lies in: lib/gone.jar points to
    // {in}/missing/gone.jar, and no folder of that name is ever created.
    fs::create_symlink("../missing/" + fs::path(link).filename().string(), input() / link);
  }
  // Warnings are expected on standard error in spite of --quiet, which silences the progress on
  // standard output.
  const auto made = make({"--input", "{in}", "--main-class", "app.Main", "--quiet", "-o", app().string()});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, substituted(GetParam().err));
  EXPECT_EQ(made.out, "");
  for (const auto& link : GetParam().links) {
    // symlink_status looks at the link itself. Plain exists(path) follows it and would report a
    // copied dangling link as absent, so the check could not fail.
    EXPECT_FALSE(fs::exists(fs::symlink_status(app() / "Contents/Java" / link))) << link;
  }
  // In the case of seven, the links lie in this very folder; the real file beside them must still
  // be copied.
  EXPECT_TRUE(fs::is_regular_file(app() / "Contents/Java/modes/catalog"));
}

// The seven links are created out of order, g first, yet the warnings are expected by name: a to e
// are spelled out, and the remaining 7 - 5 = 2 are counted in the last line.
INSTANTIATE_TEST_SUITE_P(
    Table, LinksToNothing,
    testing::Values(LinksCase{"One",
                              {"lib/gone.jar"},
                              "make-bundle: warning: the bundle leaves out {in}/lib/gone.jar, a link to "
                              "../missing/gone.jar, which does not exist\n"},
                    LinksCase{"Seven",
                              {"modes/g", "modes/a", "modes/f", "modes/b", "modes/e", "modes/c", "modes/d"},
                              "make-bundle: warning: the bundle leaves out {in}/modes/a, a link to ../missing/a, "
                              "which does not exist\n"
                              "make-bundle: warning: the bundle leaves out {in}/modes/b, a link to ../missing/b, "
                              "which does not exist\n"
                              "make-bundle: warning: the bundle leaves out {in}/modes/c, a link to ../missing/c, "
                              "which does not exist\n"
                              "make-bundle: warning: the bundle leaves out {in}/modes/d, a link to ../missing/d, "
                              "which does not exist\n"
                              "make-bundle: warning: the bundle leaves out {in}/modes/e, a link to ../missing/e, "
                              "which does not exist\n"
                              "make-bundle: warning: and 2 more links to nothing\n"}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace e2e
