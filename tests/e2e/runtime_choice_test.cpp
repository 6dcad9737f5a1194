#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string_view>

#include "launcher_fixture.hpp"

namespace e2e {
namespace {

using RuntimeChoice = LauncherTest;

// The alias lets these tests report as RuntimeChoice while running on the LauncherTest fixture.
// The log's opening is compared as one block, so a line added, lost or moved before the bundle
// path fails the test, while starts_with leaves what follows it open.
TEST_F(RuntimeChoice, BundledRuntimeLogsEveryStepAndResolvesTheEntry) {
  bundle.set("JVMRuntime", PlistValue::str("jdk")).writeInfo();
  bundle.addStubRuntime("jdk", "Contents/Home/lib");
  // launch() without arguments is expected to produce the log, whereas launch({}) is expected to
  // stay silent, so the two calls cannot be swaped for each other.
  const auto result = launch();
  const std::string runtime = (bundle.path() / "Contents/PlugIns/jdk").string();
  // The folder given to addStubRuntime is relative to the runtime, and the library lies directly
  // in it: "Contents/Home/lib" under "jdk" becomes jdk/Contents/Home/lib/libjli.so.
  const std::string library = runtime + "/Contents/Home/lib/libjli.so";
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(
      result.out.starts_with("Loading Application 'Demo'\n"
                             "Working Directory: '" +
                             home().string() +
                             "'\n"
                             "Java Runtime (jdk) Relative Path: '" +
                             runtime + "' (dylib: " + library +
                             ")\n"
                             "Launchpath: " +
                             library +
                             "\n"
                             "Main Bundle Path: '" +
                             bundle.path().string() + "'\n"))
      << result.out;
}

// The bundle is the same working one that logs every step elsewhere, so the arguments alone
// account for the silence.
TEST_F(RuntimeChoice, WritesNothingWithoutVerbose) {
  bundle.set("JVMRuntime", PlistValue::str("jdk")).writeInfo();
  bundle.addStubRuntime("jdk", "Contents/Home/lib");
  // None of these lists holds exactly "--verbose": one is empty, one differs in case and one
  // carries a value. The flag therefore has to match as a whole word and by case, and near misses
  // must neither switch logging on nor stop the launch.
  for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"--Verbose"}, {"--verbose=1", "x"}}) {
    const auto result = launch(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

// One layout of a bundled runtime and the library that must be picked from it. The paths are
// relative to the runtime's folder, but stubs name only the folder, while directories and chosen
// include the file name libjli.so.
struct CandidateCase {
  const char* name;
  std::vector<std::string> stubs;        // folders below the runtime holding libjli.so
  std::vector<std::string> directories;  // libjli.so paths made as folders
  const char* chosen;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type it prints. Without it a failing case would be shown as raw bytes instead of its
// name.
void PrintTo(const CandidateCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface only adds GetParam(). TestWithParam would bring in a second testing::Test
// base beside the one that LauncherTest already has.
class BundledCandidates : public LauncherTest, public testing::WithParamInterface<CandidateCase> {};

TEST_P(BundledCandidates, FirstExistingFileInTableOrderWins) {
  bundle.set("JVMRuntime", PlistValue::str("rt")).writeInfo();
  // The stubs of a case all go into the one runtime "rt", so several candidates exist at once and
  // the logged path shows which of them won.
  for (const auto& stub : GetParam().stubs) bundle.addStubRuntime("rt", stub);
  // A folder that bears the library's name makes a plain existence check succeed. The launcher has
  // to ask for a file, or it would stop at this candidate.
  for (const auto& folder : GetParam().directories)
    fs::create_directories(bundle.path() / "Contents/PlugIns/rt" / folder);
  const auto result = launch();
  EXPECT_EQ(result.status, 0) << result.err;
  // The label before the path and the newline after it pin both ends, so a longer path that merely
  // contains the chosen one cannot match.
  EXPECT_NE(
      result.out.find("Launchpath: " + (bundle.path() / "Contents/PlugIns/rt" / GetParam().chosen).string() + "\n"),
      std::string::npos)
      << result.out;
}

// The first two rows each offer two real libraries and so fix the order of one pair: lib/jli comes
// before jre/lib, and jre/lib/jli before lib. In the third row both jli candidates are folders, so
// the choice falls through to lib. The lambda turns the row's name into the test's suffix, so
// names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, BundledCandidates,
                         testing::Values(CandidateCase{"LibJliBeforeJreLib",
                                                       {"Contents/Home/jre/lib", "Contents/Home/lib/jli"},
                                                       {},
                                                       "Contents/Home/lib/jli/libjli.so"},
                                         CandidateCase{"JreLibJliFirst",
                                                       {"Contents/Home/jre/lib/jli", "Contents/Home/lib"},
                                                       {},
                                                       "Contents/Home/jre/lib/jli/libjli.so"},
                                         CandidateCase{
                                             "DirectoryPassedOver",
                                             {"Contents/Home/lib"},
                                             {"Contents/Home/jre/lib/jli/libjli.so", "Contents/Home/lib/jli/libjli.so"},
                                             "Contents/Home/lib/libjli.so"}),
                         [](const auto& p) { return p.param.name; });

// A bundle that names its own runtime gets no fallback: when the library is missing the launch
// fails, even though an installed Java could be looked for.
TEST_F(RuntimeChoice, BundledRuntimeWithoutLibraryFailsWithJreLoadErrorAndNoSearch) {
  // No stub is added for "rt". JVMVersion is set so that a search would have a version to ask for;
  // the error is still the plain JRELoadError, not the JRExLoadFullError that a failed search
  // gives with this key.
  bundle.set("JVMRuntime", PlistValue::str("rt")).set("JVMVersion", PlistValue::str("11")).writeInfo();
  useJavaHomeScript("/opt/jdk-11/\n");
  const auto result = launch();
  const std::string runtime = (bundle.path() / "Contents/PlugIns/rt").string();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "JRELoadError\n");
  EXPECT_FALSE(fs::exists(javaHomeRecord()));
  // The runtime's path is logged although nothing was put there; only the library shows as (null).
  // The error line repeats both before it gives the message.
  EXPECT_NE(result.out.find("Java Runtime (rt) Relative Path: '" + runtime +
                            "' (dylib: (null))\n"
                            "Launchpath: (null)\n"
                            "Error launching JVM Runtime (rt) Relative Path: '" +
                            runtime +
                            "' (dylib: (null))\n"
                            "  error: JRELoadError\n"),
            std::string::npos)
      << result.out;
}

// The order for an installed home differs from that for a bundled runtime, where lib/jli is taken
// before jre/lib. Sharing one candidate list between the two would break one of the tests.
TEST_F(RuntimeChoice, InstalledHomePrefersJreLibOverLibJli) {
  const fs::path jdk = temp.path() / "jdks/jdk-11.0.2";
  // Both folders hold a library, so the result depends on the order alone and not on what happens
  // to exist.
  makeStubJdk(jdk, "JAVA_VERSION=\"11.0.2\"\n", {"lib/jli", "jre/lib"});
  bundle.set("JVMVersion", PlistValue::str("11")).writeInfo();
  // The printed home ends in a slash and a newline, yet the expected paths have a single slash
  // before jre, so the launcher must trim or join the text rather than simply append to it.
  useJavaHomeScript(jdk.string() + "/\n");
  const auto result = launch();
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("Java Runtime Dylib Path: '" + (jdk / "jre/lib/libjli.so").string() +
                            "'\n"
                            "Launchpath: " +
                            jdk.string() + "/jre/lib/libjli.so\n"),
            std::string::npos)
      << result.out;
}

// An installed JDK is what its release file says, wherever it lies and
// whatever its folder is called: found by the shipped java_home scanning the
// folder above it, or printed by a locator that knows no better. Only a
// home's release file that tells nothing leaves its path to tell.
struct JudgedCase {
  const char* name;
  std::string home;                    // below the test's folder
  std::optional<std::string> release;  // its bytes; "FIFO" for one
  const char* jvmVersion;
  bool shippedLocator;      // else a stand-in that prints the home
  std::string versionText;  // as "Found a Java %@ JDK" logs it
  int major;                // as "Looks like major version %d" logs it
  // These defaults let a row for a refused JDK end after major. Fields are filled by position, so
  // a row that expects a library has to spell out the folders first, even when they are the
  // default.
  std::vector<std::string> libraryFolders = {"lib"};
  std::optional<std::string> library = std::nullopt;  // the chosen libjli.so below the home; nothing: refused
};

void PrintTo(const JudgedCase& c, std::ostream* os) { *os << c.name; }

class JudgedByItsRelease : public LauncherTest, public testing::WithParamInterface<JudgedCase> {};

TEST_P(JudgedByItsRelease, PicksOrRefusesTheJdk) {
  const auto& c = GetParam();
  // Log lines are compared as text, so symbolic links in the temporary folder are resolved first.
  // canonical() needs a path that exists, which is why it is applied to the test's folder and not
  // to the home, which has yet to be made.
  const fs::path home = fs::canonical(temp.path()) / c.home;
  // For the FIFO case no release text is passed on, because mkfifo fails when the name is already
  // taken.
  makeStubJdk(home, c.release == "FIFO" ? std::nullopt : c.release, c.libraryFolders);
  if (c.release == "FIFO") {
    // An assertion that ends the test is used here: without the FIFO the rest would check a
    // different case from the one named.
    ASSERT_EQ(::mkfifo((home / "release").c_str(), 0644), 0);
  }
  bundle.set("JVMVersion", PlistValue::str(c.jvmVersion)).writeInfo();
  RunOptions options;
  if (c.shippedLocator) {
    bundle.addJavaHome();
    options.env["JAVA_HOME_SCAN_DIRS"] = home.parent_path().string();
  } else {
    useJavaHomeScript(home.string() + "/\n");
  }
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
  // The limit turns a launcher stuck on the release file into a failed test instead of a hung run.
  options.timeoutSeconds = 20;
  const auto result = launch({"--verbose"}, options);

  // Version and major are logged before the verdict, so accepted and refused JDKs share this
  // start. The same 17.0.15 home gives "Looks like major version 17" whether 17 or 21 was
  // required, and only the lines after it differ.
  std::string expected = "No matching JRE found.\nFound a Java " + c.versionText + " JDK\nLooks like major version " +
                         std::to_string(c.major) + "\n";
  if (c.library) {
    const std::string library = (home / *c.library).string();
    expected += "JDK version qualifies\nJava Runtime Dylib Path: '" + library + "'\nLaunchpath: " + library + "\n";
  } else {
    expected += "No matching JDK found.\nNo matching JRE or JDK found.\n";
  }
  // The expected text is printed ahead of the real output on failure, since a failed search in a
  // string would otherwise not show which lines were wanted.
  EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "---\n" << result.out << result.err;
  EXPECT_EQ(result.status, c.library ? 0 : 1) << result.err;
}

// JAVA_VERSION is on the second line on purpose of the cases that use it: a reader that looks at
// the first line only finds no version.
const std::string kRelease17 = "IMPLEMENTOR=\"Eclipse Adoptium\"\nJAVA_VERSION=\"17.0.15\"\n";

// Most homes appear twice, once for the version they hold and once for 21, which a 17 must not
// satisfy. Old version numbers are mapped, so 1.8.0_392 counts as major 8. In the last three rows
// the path decides, and its version text keeps the folder's ending, as in 1.8.0_392.jdk. The huge
// release file starts with a readable 11.0.2 but is over one mebibyte long, and it must count as
// telling nothing; otherwise the row would log major 11.
INSTANTIATE_TEST_SUITE_P(
    Table, JudgedByItsRelease,
    testing::Values(JudgedCase{"SdkmanFor17",
                               "home/.sdkman/candidates/java/17.0.15-tem",
                               kRelease17,
                               "17",
                               true,
                               "17.0.15",
                               17,
                               {"lib"},
                               "lib/libjli.so"},
                    JudgedCase{"SdkmanFor21", "home/.sdkman/candidates/java/17.0.15-tem", kRelease17, "21", false,
                               "17.0.15", 17},
                    JudgedCase{"HyphenAndSpaceAboveFor17",
                               "Zoë Martín-López/My JDKs/temurin17",
                               kRelease17,
                               "17",
                               true,
                               "17.0.15",
                               17,
                               {"lib"},
                               "lib/libjli.so"},
                    JudgedCase{"HyphenAndSpaceAboveFor21", "Zoë Martín-López/My JDKs/temurin17", kRelease17, "21",
                               false, "17.0.15", 17},
                    JudgedCase{"ZuluFor17",
                               "opt/zulu17",
                               "JAVA_VERSION=\"17.0.15\"\n",
                               "17",
                               true,
                               "17.0.15",
                               17,
                               {"lib"},
                               "lib/libjli.so"},
                    JudgedCase{"ZuluFor21", "opt/zulu17", "JAVA_VERSION=\"17.0.15\"\n", "21", false, "17.0.15", 17},
                    JudgedCase{"Zulu21For21",
                               "opt/zulu21",
                               "JAVA_VERSION=\"21.0.7\"\n",
                               "21",
                               true,
                               "21.0.7",
                               21,
                               {"lib"},
                               "lib/libjli.so"},
                    // A 17 never passes for a 21, whatever its folder is called.
                    JudgedCase{"SeventeenNamedAsTwentyOne", "jvm/jdk-21.0.2", kRelease17, "21", false, "17.0.15", 17},
                    JudgedCase{"Java8GetsItsJre",
                               "jvm/zulu8",
                               "JAVA_VERSION=\"1.8.0_392\"\n",
                               "1.8",
                               true,
                               "1.8.0_392",
                               8,
                               {"jre/lib"},
                               "jre/lib/libjli.so"},
                    // A release file that tells nothing: the path's "jdk1.8" counts, not
                    // the 11 a readable file would give.
                    JudgedCase{"FifoReleaseLeavesThePath",
                               "jvm/jdk1.8.0_392.jdk",
                               "FIFO",
                               "1.8",
                               false,
                               "1.8.0_392.jdk",
                               8,
                               {"jre/lib"},
                               "jre/lib/libjli.so"},
                    JudgedCase{"HugeReleaseLeavesThePath",
                               "jvm/jdk1.8.0_392.jdk",
                               "JAVA_VERSION=\"11.0.2\"\n" + std::string(1 << 20, '#'),
                               "1.8",
                               false,
                               "1.8.0_392.jdk",
                               8,
                               {"jre/lib"},
                               "jre/lib/libjli.so"},
                    JudgedCase{"ReleaseWithoutVersionLeavesThePath",
                               "jvm/jdk1.8.0_392.jdk",
                               "IMPLEMENTOR=\"Oracle\"\n",
                               "1.8",
                               false,
                               "1.8.0_392.jdk",
                               8,
                               {"jre/lib"},
                               "jre/lib/libjli.so"}),
    [](const auto& p) { return p.param.name; });

// The installed search against stand-in locators that print the homes of
// typical installations.
struct SearchCase {
  const char* name;
  std::vector<std::pair<std::string, PlistValue>> keys;
  // The locator's standard output as given, so a row that wants a final newline writes it itself;
  // some leave it out to test that form.
  std::string printedHome;
  std::string printedError;
  // Without a maximum the major is written after "1.", so JVMVersion 11 gives "-v 1.11+"; a
  // missing version counts as 7. JNLP mode drops the plus and asks for one version, even when a
  // maximum is set. Otherwise a maximum gives a range of plain majors: 1.8+ with 25.0.1 becomes
  // "-v 8..25".
  std::string toolArguments;  // empty: the tool must not run
  // The count of "No matching JDK found." matters: it appears twice when the locator prints only
  // an "Unable" error, but once when a printed home is refused or has no readable version.
  std::string expectedLog;    // the lines after "Working Directory"
  // Without a strings table the message key itself is shown. JRELoadError stands for no version
  // given, "x" in the key for a required version and "xy" for one with a maximum; JDKPreferred
  // changes the leading JRE to JDK.
  std::string alert;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

const std::string kJdk11 = "/Library/Java/JavaVirtualMachines/jdk-11.0.2.jdk/Contents/Home";
const std::string kJdk8 = "/Library/Java/JavaVirtualMachines/jdk1.8.0_151.jdk/Contents/Home";
const std::string kJdk21 = "/Library/Java/JavaVirtualMachines/jdk-21.0.2.jdk/Contents/Home";
const std::string kJdk25 = "/Library/Java/JavaVirtualMachines/jdk-25.0.1.jdk/Contents/Home";
const std::string kOpenJdk = "/Library/Java/JavaVirtualMachines/openjdk.jdk/Contents/Home";

class InstalledSearch : public LauncherTest, public testing::WithParamInterface<SearchCase> {};

TEST_P(InstalledSearch, LogsTheSearchAndChoosesTheMessage) {
  // The keys are gathered first and written once by writeInfo(), which has to happen before the
  // launch for them to count.
  for (const auto& [key, value] : GetParam().keys) bundle.set(key, value);
  bundle.writeInfo();
  useJavaHomeScript(GetParam().printedHome, GetParam().printedError);
  const auto result = launch();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, GetParam().alert + "\n");
  const std::string prefix = "Loading Application 'Demo'\nWorking Directory: '" + home().string() + "'\n";
  // The log is compared whole rather than searched, so expectedLog must list every line after the
  // working directory, in order.
  EXPECT_EQ(masked(result.out), prefix + GetParam().expectedLog);
  // An empty argument text stands for a locator that must not run, so the record has to be absent;
  // reading it and comparing with an empty line would not prove that.
  if (GetParam().toolArguments.empty()) {
    EXPECT_FALSE(fs::exists(javaHomeRecord()));
  } else {
    EXPECT_EQ(readFile(javaHomeRecord()), GetParam().toolArguments + "\n");
  }
}

// Builds the closing lines that failed searches share. Pass "(null)" as home when no JDK was
// accepted, or the accepted home when only its library is missing; for a Java 8 home that is the
// jre folder inside it. The other (null) entries are fixed, because these cases have neither a
// library nor a JVMRuntime name.
std::string failure(const std::string& home, const std::string& message) {
  return "Java Runtime Dylib Path: '(null)'\nLaunchpath: (null)\n"
         "Error launching JVM Runtime ((null)) Relative Path: '" +
         home + "' (dylib: (null))\n  error: " + message + "\n";
}

// Both ends of a range count: for 17 to 21 a Java 21 qualifies, while 25 is refused. JNLP mode
// lowers a required 11 to 8, and takes 8 when no version is given; a 1.6 is logged as 6 and then
// raised to 7. When the path supplies the version, text between a dash and the next slash is used,
// so /opt/my-tools/jdk-11/ yields "tools" with major 0 and is refused, and jdk-11.0.2 without a
// slash ends in a logged search exception.
INSTANTIATE_TEST_SUITE_P(
    Table, InstalledSearch,
    testing::Values(
        SearchCase{"Jdk11For18Plus",
                   {{"JVMVersion", PlistValue::str("1.8+")}},
                   kJdk11 + "\n",
                   "",
                   "-v 1.8+",
                   "Searching for a JRE.\nSearching for a Java 8\nNo matching JRE found.\n"
                   "Found a Java 11.0.2.jdk JDK\nLooks like major version 11\nJDK version qualifies\n" +
                       failure(kJdk11, "JRExLoadFullError"),
                   "JRExLoadFullError"},
        SearchCase{"Jdk8GetsJre",
                   {{"JVMVersion", PlistValue::str("1.8*")}},
                   kJdk8 + "\n",
                   "",
                   "-v 1.8+",
                   "Searching for a JRE.\nSearching for a Java 8\nNo matching JRE found.\n"
                   "Found a Java 1.8.0_151.jdk JDK\nLooks like major version 8\nJDK version qualifies\n" +
                       failure(kJdk8 + "/jre", "JRExLoadFullError"),
                   "JRExLoadFullError"},
        SearchCase{"HomeWithoutVersion",
                   {{"JVMVersion", PlistValue::str("11")}},
                   kOpenJdk + "\n",
                   "",
                   "-v 1.11+",
                   "Searching for a JRE.\nSearching for a Java 11\nNo matching JRE found.\n"
                   "No matching JDK found.\nNo matching JRE or JDK found.\n" +
                       failure("(null)", "JRExLoadFullError"),
                   "JRExLoadFullError"},
        SearchCase{"LocatorUnable",
                   {{"JVMVersion", PlistValue::str("17")}},
                   "",
                   "Unable to find any JVMs matching version \"1.17+\".\n",
                   "-v 1.17+",
                   "Searching for a JRE.\nSearching for a Java 17\nNo matching JRE found.\n"
                   "No matching JDK found.\nNo matching JDK found.\nNo matching JRE or JDK found.\n" +
                       failure("(null)", "JRExLoadFullError"),
                   "JRExLoadFullError"},
        SearchCase{"NoVersionMeansSevenAndPlainMessage",
                   {},
                   "",
                   "Unable",
                   "-v 1.7+",
                   "Searching for a JRE.\nRequired JVM must be at least ver. 7.\nSearching for a Java 7\n"
                   "No matching JRE found.\n"
                   "No matching JDK found.\nNo matching JDK found.\nNo matching JRE or JDK found.\n" +
                       failure("(null)", "JRELoadError"),
                   "JRELoadError"},
        SearchCase{"JnlpForcesExactEight",
                   {{"JVMVersion", PlistValue::str("11")}, {"JVMJNLPLauncher", PlistValue::str("app.jnlp")}},
                   kJdk11 + "\n",
                   "",
                   "-v 1.8",
                   "Will Require a JVM version '8' due to JNLP restrictions\n"
                   "Searching for a JRE.\nSearching for a Java 8\nNo matching JRE found.\n"
                   "Found a Java 11.0.2.jdk JDK\nLooks like major version 11\nNo matching JDK found.\n"
                   "No matching JRE or JDK found.\n" +
                       failure("(null)", "JRExLoadFullError"),
                   "JRExLoadFullError"},
        SearchCase{"JnlpOldVersionRaisedToSeven",
                   {{"JVMVersion", PlistValue::str("1.6")},
                    {"JVMJNLPLauncher", PlistValue::str("app.jnlp")},
                    {"JDKPreferred", PlistValue::boolean(true)}},
                   "",
                   "Unable",
                   "-v 1.7",
                   "Will Require a JVM version '6' due to JNLP restrictions\n"
                   "Searching for a JRE.\nRequired JVM must be at least ver. 7.\nSearching for a Java 7\n"
                   "A JDK is preferred; will not search for a JRE.\n"
                   "No matching JDK found.\nNo matching JDK found.\nNo matching JRE or JDK found.\n" +
                       failure("(null)", "JDKxLoadFullError"),
                   "JDKxLoadFullError"},
        SearchCase{"JrePreferredSkipsLocator",
                   {{"JVMVersion", PlistValue::str("11")}, {"JREPreferred", PlistValue::boolean(true)}},
                   kJdk11,
                   "",
                   "",
                   "Searching for a JRE.\nSearching for a Java 11\nNo matching JRE found.\n"
                   "A JRE is preferred; will not search for a JDK.\nNo matching JRE or JDK found.\n" +
                       failure("(null)", "JRExLoadFullError"),
                   "JRExLoadFullError"},
        SearchCase{"BothPreferredMeansNeither",
                   {{"JVMVersion", PlistValue::str("11")},
                    {"JREPreferred", PlistValue::boolean(true)},
                    {"JDKPreferred", PlistValue::boolean(true)}},
                   "",
                   "Unable",
                   "-v 1.11+",
                   "Specifying both JRE- and JDK-preferred means neither is preferred\n"
                   "Searching for a JRE.\nSearching for a Java 11\nNo matching JRE found.\n"
                   "No matching JDK found.\nNo matching JDK found.\nNo matching JRE or JDK found.\n" +
                       failure("(null)", "JRExLoadFullError"),
                   "JRExLoadFullError"},
        SearchCase{"DashInParentFolderIsReadAsVersion",
                   {{"JVMVersion", PlistValue::str("11")}},
                   "/opt/my-tools/jdk-11/\n",
                   "",
                   "-v 1.11+",
                   "Searching for a JRE.\nSearching for a Java 11\nNo matching JRE found.\n"
                   "Found a Java tools JDK\nLooks like major version 0\nNo matching JDK found.\n"
                   "No matching JRE or JDK found.\n" +
                       failure("(null)", "JRExLoadFullError"),
                   "JRExLoadFullError"},
        SearchCase{"VersionWithoutSlashIsASearchFailure",
                   {{"JVMVersion", PlistValue::str("11")}},
                   "jdk-11.0.2",
                   "",
                   "-v 1.11+",
                   "Searching for a JRE.\nSearching for a Java 11\nNo matching JRE found.\n"
                   "JDK search exception: '...'\nNo matching JDK found.\n"
                   "No matching JRE or JDK found.\n" +
                       failure("(null)", "JRExLoadFullError"),
                   "JRExLoadFullError"},
        // A maximum version: the locator gets a range, and a home above it is
        // turned away even when a locator that knows no ranges prints it.
        SearchCase{"MaximumAtTheFoundVersion",
                   {{"JVMVersion", PlistValue::str("17")}, {"JVMMaximumVersion", PlistValue::str("21")}},
                   kJdk21 + "\n",
                   "",
                   "-v 17..21",
                   "Searching for a JRE.\nSearching for a Java 17 to 21\n"
                   "No matching JRE found.\n"
                   "Found a Java 21.0.2.jdk JDK\nLooks like major version 21\nJDK version qualifies\n" +
                       failure(kJdk21, "JRExyLoadFullError"),
                   "JRExyLoadFullError"},
        SearchCase{"MaximumAboveTheFoundVersion",
                   {{"JVMVersion", PlistValue::str("1.8+")}, {"JVMMaximumVersion", PlistValue::str("25.0.1")}},
                   kJdk21 + "\n",
                   "",
                   "-v 8..25",
                   "Searching for a JRE.\nSearching for a Java 8 to 25\n"
                   "No matching JRE found.\n"
                   "Found a Java 21.0.2.jdk JDK\nLooks like major version 21\nJDK version qualifies\n" +
                       failure(kJdk21, "JRExyLoadFullError"),
                   "JRExyLoadFullError"},
        SearchCase{"MaximumBelowThePrintedHome",
                   {{"JVMVersion", PlistValue::str("17")}, {"JVMMaximumVersion", PlistValue::str("17")}},
                   kJdk21 + "\n",
                   "",
                   "-v 17..17",
                   "Searching for a JRE.\nSearching for a Java 17 to 17\n"
                   "No matching JRE found.\n"
                   "Found a Java 21.0.2.jdk JDK\nLooks like major version 21\nNo matching JDK found.\n"
                   "No matching JRE or JDK found.\n" +
                       failure("(null)", "JRExyLoadFullError"),
                   "JRExyLoadFullError"},
        SearchCase{"MaximumWithoutVersionStartsAtSeven",
                   {{"JVMMaximumVersion", PlistValue::str("1.8")}},
                   "",
                   "Unable",
                   "-v 7..8",
                   "Searching for a JRE.\nRequired JVM must be at least ver. 7.\nSearching for a Java 7 to 8\n"
                   "No matching JRE found.\n"
                   "No matching JDK found.\nNo matching JDK found.\nNo matching JRE or JDK found.\n" +
                       failure("(null)", "JRExyLoadFullError"),
                   "JRExyLoadFullError"},
        SearchCase{"MaximumWithJdkPreferred",
                   {{"JVMVersion", PlistValue::str("11")},
                    {"JVMMaximumVersion", PlistValue::str("17")},
                    {"JDKPreferred", PlistValue::boolean(true)}},
                   "",
                   "Unable",
                   "-v 11..17",
                   "Searching for a JRE.\nSearching for a Java 11 to 17\n"
                   "A JDK is preferred; will not search for a JRE.\n"
                   "No matching JDK found.\nNo matching JDK found.\nNo matching JRE or JDK found.\n" +
                       failure("(null)", "JDKxyLoadFullError"),
                   "JDKxyLoadFullError"},
        // A range in JVMVersion caps the search as JVMMaximumVersion does;
        // with both, the lower end wins.
        SearchCase{"RangeEndCapsTheSearch",
                   {{"JVMVersion", PlistValue::str("17..21")}},
                   kJdk25 + "\n",
                   "",
                   "-v 17..21",
                   "Searching for a JRE.\nSearching for a Java 17 to 21\n"
                   "No matching JRE found.\n"
                   "Found a Java 25.0.1.jdk JDK\nLooks like major version 25\nNo matching JDK found.\n"
                   "No matching JRE or JDK found.\n" +
                       failure("(null)", "JRExyLoadFullError"),
                   "JRExyLoadFullError"},
        SearchCase{"RangeEndBelowTheMaximumWins",
                   {{"JVMVersion", PlistValue::str("1.8..17")}, {"JVMMaximumVersion", PlistValue::str("21")}},
                   kJdk21 + "\n",
                   "",
                   "-v 8..17",
                   "Searching for a JRE.\nSearching for a Java 8 to 17\n"
                   "No matching JRE found.\n"
                   "Found a Java 21.0.2.jdk JDK\nLooks like major version 21\nNo matching JDK found.\n"
                   "No matching JRE or JDK found.\n" +
                       failure("(null)", "JRExyLoadFullError"),
                   "JRExyLoadFullError"},
        SearchCase{"MaximumInJnlpModeKeepsTheExactVersion",
                   {{"JVMJNLPLauncher", PlistValue::str("app.jnlp")}, {"JVMMaximumVersion", PlistValue::str("11")}},
                   kJdk8 + "\n",
                   "",
                   "-v 1.8",
                   "Will Require a JVM version '8' due to JNLP restrictions\n"
                   "Searching for a JRE.\nSearching for a Java 8 to 11\n"
                   "No matching JRE found.\n"
                   "Found a Java 1.8.0_151.jdk JDK\nLooks like major version 8\nJDK version qualifies\n" +
                       failure(kJdk8 + "/jre", "JRExyLoadFullError"),
                   "JRExyLoadFullError"}),
    [](const auto& p) { return p.param.name; });

// A maximum that cannot be met by any Java the bundle accepts is the bundle's
// own fault: the launch stops before any search, naming the key.
struct MaximumErrorCase {
  const char* name;
  std::vector<std::pair<std::string, PlistValue>> keys;
  // The lowest major that the maximum may have, which ends the message. It is 7 when no version is
  // required, the required version when there is one, as with 21, and 8 in JNLP mode without a
  // JVMVersion.
  std::int32_t required;
  // A row may replace this text, but it must keep the {PLIST} mark: the test looks the mark up and
  // replaces it, and std::string::replace throws when given the npos of a failed find.
  const char* wrong = "The value of \"JVMMaximumVersion\" in {PLIST} must be a Java version of at least ";
};

void PrintTo(const MaximumErrorCase& c, std::ostream* os) { *os << c.name; }

class UnusableMaximum : public LauncherTest, public testing::WithParamInterface<MaximumErrorCase> {};

TEST_P(UnusableMaximum, StopsTheLaunchBeforeTheSearch) {
  for (const auto& [key, value] : GetParam().keys) bundle.set(key, value);
  bundle.writeInfo();
  // The locator would offer a Java 21, so a launch that went on to search would leave a record and
  // fail the last check.
  useJavaHomeScript(kJdk21 + "\n");
  const auto result = launch();
  EXPECT_EQ(result.status, 1);
  constexpr std::string_view kPlist = "{PLIST}";
  std::string message = GetParam().wrong;
  // The plist's path depends on the bundle of the running test, so it cannot be written in the
  // table and is filled in here.
  message.replace(message.find(kPlist), kPlist.size(), (bundle.path() / "Contents/Info.plist").string());
  EXPECT_EQ(result.err, message + std::to_string(GetParam().required) + ".\n");
  EXPECT_FALSE(fs::exists(javaHomeRecord()));
}

// Unreadable and empty text is treated like a maximum that is too low: each gives an error that
// asks for at least 7. In the row with "21..17" the message names JVMVersion, since the end that
// is too low comes from that key and JVMMaximumVersion is not set.
INSTANTIATE_TEST_SUITE_P(
    Table, UnusableMaximum,
    testing::Values(MaximumErrorCase{"NotAVersion", {{"JVMMaximumVersion", PlistValue::str("latest")}}, 7},
                    MaximumErrorCase{"Empty", {{"JVMMaximumVersion", PlistValue::str("")}}, 7},
                    MaximumErrorCase{"BelowTheMinimum", {{"JVMMaximumVersion", PlistValue::str("1.6")}}, 7},
                    MaximumErrorCase{
                        "BelowTheRequiredVersion",
                        {{"JVMVersion", PlistValue::str("21")}, {"JVMMaximumVersion", PlistValue::str("17")}},
                        21},
                    MaximumErrorCase{"RangeEndingBelowItsStart",
                                     {{"JVMVersion", PlistValue::str("21..17")}},
                                     21,
                                     "The value of \"JVMVersion\" in {PLIST} must end at a Java version of at least "},
                    MaximumErrorCase{
                        "BelowJnlpsExactVersion",
                        {{"JVMJNLPLauncher", PlistValue::str("app.jnlp")}, {"JVMMaximumVersion", PlistValue::str("7")}},
                        8}),
    [](const auto& p) { return p.param.name; });

// As text, 21 would be an acceptable maximum here; the integer type alone is the error. The
// message therefore speaks of the type and gives no lowest version.
TEST_F(RuntimeChoice, MaximumOfAnotherTypeIsAnError) {
  bundle.set("JVMMaximumVersion", PlistValue::integer(21)).writeInfo();
  useJavaHomeScript(kJdk21 + "\n");
  const auto result = launch();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "The value of \"JVMMaximumVersion\" in " + (bundle.path() / "Contents/Info.plist").string() +
                            " must be a string.\n");
  EXPECT_FALSE(fs::exists(javaHomeRecord()));
}

// The key caps the search only: the bundle's own runtime is used whatever
// it says.
TEST_F(RuntimeChoice, BundledRuntimeIgnoresTheMaximum) {
  // "latest" stops the launch when there is no JVMRuntime, so success here shows that the maximum
  // is not even checked on this route.
  bundle.set("JVMRuntime", PlistValue::str("jdk")).set("JVMMaximumVersion", PlistValue::str("latest")).writeInfo();
  bundle.addStubRuntime("jdk", "Contents/Home/lib");
  const auto result = launch();
  EXPECT_EQ(result.status, 0) << result.err;
}

// Runs without verbose logging, so standard output must stay empty while the alert still reaches
// standard error.
TEST_F(RuntimeChoice, FailureTextsComeFromTheBundlesStringsTable) {
  bundle.set("JVMVersion", PlistValue::str("1.8")).writeInfo();
  // The table starts with a comment that the reader has to skip. The placeholder takes the major
  // version, so a JVMVersion of 1.8 reads as "Java 8" and not as "Java 1.8".
  bundle.writeFile("Contents/Resources/en.lproj/Localizable.strings",
                   "/* launch errors */\n\"JRExLoadFullError\" = \"Demo needs Java %d or later.\";\n");
  useJavaHomeScript("", "Unable");
  const auto result = launch({});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Demo needs Java 8 or later.\n");
  EXPECT_EQ(result.out, "");
}

TEST_F(RuntimeChoice, RangeFailureTextsComeFromTheBundlesStringsTable) {
  // The plist is not written yet; the loop does that once it has added JDKPreferred, and these two
  // keys stay set for both rounds.
  bundle.set("JVMVersion", PlistValue::str("17")).set("JVMMaximumVersion", PlistValue::str("21"));
  // The two placeholders take the lower and then the upper end of the range. The entry for a
  // version without a maximum is present as well, so that picking the wrong key gives a visibly
  // different sentence instead of a bare key.
  bundle.writeFile("Contents/Resources/en.lproj/Localizable.strings",
                   "\"JRExLoadFullError\" = \"Demo needs Java %d or later.\";\n"
                   "\"JRExyLoadFullError\" = \"Demo needs Java %d to %d.\";\n"
                   "\"JDKxyLoadFullError\" = \"Demo needs a Java Development Kit %d to %d.\";\n");
  useJavaHomeScript("", "Unable");
  const struct {
    bool jdkPreferred;
    const char* alert;
  } cases[] = {{false, "Demo needs Java 17 to 21.\n"}, {true, "Demo needs a Java Development Kit 17 to 21.\n"}};
  for (const auto& c : cases) {
    // Setting the key again has to replace the value of the round before, and the plist must be
    // rewritten before each launch, or the second round would still show the JRE text.
    bundle.set("JDKPreferred", PlistValue::boolean(c.jdkPreferred)).writeInfo();
    const auto result = launch({});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.alert);
  }
}

// A pipe holds only a limited amount. If the launcher read one stream to its end before turning to
// the other, the locator would block on the full one, never exit, and both sides would wait for
// each other.
TEST_F(RuntimeChoice, LocatorFloodingBothPipesDoesNotHang) {
  bundle.set("JVMVersion", PlistValue::str("11")).writeInfo();
  // The first pipeline runs in the background so that both streams fill at the same time, eight
  // million bytes each, and wait keeps the script alive until it is done. tr turns the zero bytes
  // into letters, which gives long text without a line break or a version.
  bundle.writeFile(
      "Contents/MacOS/java_home",
      "#!/bin/sh\nhead -c 8000000 /dev/zero | tr '\\0' x >&2 &\nhead -c 8000000 /dev/zero | tr '\\0' y\nwait\n", true);
  RunOptions options;
  // Turns a deadlock between launcher and locator into a failed test.
  options.timeoutSeconds = 30;
  const auto result = launch({}, options);
  // Only the first 200 characters are shown, because a launcher that passed the flood on would
  // otherwise fill the test report with it.
  EXPECT_EQ(result.status, 1) << result.err.substr(0, 200);
  // The flood on the locator's error stream must not reach the user: just the usual message for a
  // required version that was not found may appear.
  EXPECT_EQ(result.err, "JRExLoadFullError\n");
}

}  // namespace
}  // namespace e2e
