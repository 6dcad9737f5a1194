/*
 * Tests the catalogue of installed Java homes at three levels: parsing and matching version text,
 * scanning folder trees built on disk, and running the finished command-line tool as a child
 * process. The scan tests lay out fake homes with TempTree::makeHome, hand their folders to
 * findHomes and compare the paths or version texts that come back. The tool tests are compiled
 * when JAVA_HOME_TOOL is defined, since that macro supplies the program to run. Expected results
 * rest on two rules: homes come highest version first, and their paths are canonical, so a change
 * to either shows up in several tests at once.
 */
#include "jvm_catalog.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/process.hpp"
#include "support/temporary_folder.hpp"

namespace {

namespace fs = std::filesystem;
using jvm_catalog::Version;

// Turns a parse result into plain text so that a table can hold the expectation as a string. A
// failed parse becomes "none", which no list of numbers can produce, and trailing zero parts stay
// visible.
std::string describe(const std::optional<Version>& version) {
  if (!version) return "none";
  std::string text;
  // The dot is left out while the text is still empty: parts 8, 0, 151 grow as "8", "8.0",
  // "8.0.151".
  for (const auto part : version->parts) text += (text.empty() ? "" : ".") + std::to_string(part);
  return text;
}

// Keeps the order of the homes and the spelling of their release files ("1.8.0_151", not
// "8.0.151"), so one string comparison checks which homes came back, how many and in what order.
// An empty list gives an empty string.
std::string versionsOf(const std::vector<jvm_catalog::Home>& homes) {
  std::string text;
  for (const auto& home : homes) text += (text.empty() ? "" : " ") + home.javaVersion;
  return text;
}

// The rows fix the parsing rules. A leading "1." is dropped when a number follows, but a lone "1"
// stays. An underscore and a plus separate parts as a dot does, a hyphen ends the version, and
// letters after a part's digits are passed over, so "17.0.1a.2" gives 17.0.1.2. Text that doesn't
// start with a digit, or a part too large to store, fails the whole parse instead of yielding a
// shortened version.
TEST(JvmVersion, ParsesAndNormalizes) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"1.8.0_151", "8.0.151"},
      {"1.8.0_392", "8.0.392"},
      {"11.0.2", "11.0.2"},
      {"17.0.15", "17.0.15"},
      {"25.0.3", "25.0.3"},
      {"21-ea", "21"},
      {"17.0.15+6", "17.0.15.6"},
      {"17.0.1a.2", "17.0.1.2"},
      {"11.0.2-internal-b7", "11.0.2"},
      {"9", "9"},
      {"1", "1"},
      {"ea", "none"},
      {"", "none"},
      {".17", "none"},
      {"17.0.99999999999", "none"},
  };
  for (const auto& c : cases) {
    // All rows share one assertion, so the trace is what tells a failing row from the others.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(describe(jvm_catalog::parseVersion(c.text)), c.expected);
  }
}

TEST(JvmVersion, ComparesNumericallyWithMissingPartsAsZero) {
  // Dereferences the result unchecked, so a text used with this helper must be one that parses.
  const auto v = [](const char* text) { return *jvm_catalog::parseVersion(text); };
  EXPECT_EQ(v("21-ea"), v("21.0.0"));
  EXPECT_LT(v("1.8.0_151"), v("11"));
  // Here and in the next row a comparison by characters would give the opposite answer: "9" sorts
  // after "1", yet 9 is below 10 and below 15.
  EXPECT_LT(v("9.0.4"), v("10"));
  EXPECT_LT(v("17.0.9"), v("17.0.15"));
  // The shorter version is filled up with zeros: 11 counts as 11.0.0, and 2 > 0 decides in the
  // third part.
  EXPECT_GT(v("11.0.2"), v("11"));
}

TEST(JvmSpec, MatchesHomesByPrefixOrMinimum) {
  std::vector<jvm_catalog::Home> homes;
  for (const char* text : {"1.8.0_151", "11.0.2", "17.0.15", "25.0.3", "21-ea"}) {
    // The homes differ in version alone and share a path, so matching must not merge them by path.
    // They are also not sorted (21-ea stands after 25.0.3), which lets the expected strings show
    // that matchingHomes keeps the order it is given.
    homes.push_back({"/jvm", text, "", "", *jvm_catalog::parseVersion(text)});
  }
  // A plain spec or one ending in "*" compares whole leading parts, so "2" matches neither 21 nor
  // 25, while "21.0" matches 21-ea because the missing part counts as zero. With "+" the spec is a
  // minimum: "11.0.3+" leaves out 11.0.2. For "17..21", 17.0.15 is above the lower end, 21-ea
  // starts with the upper number, and 25.0.3 is past it.
  const struct {
    const char* spec;
    const char* matching;
  } cases[] = {
      {"1.8", "1.8.0_151"},
      {"8", "1.8.0_151"},
      {"1.8+", "1.8.0_151 11.0.2 17.0.15 25.0.3 21-ea"},
      {"11", "11.0.2"},
      {"1.11", "11.0.2"},
      {"11+", "11.0.2 17.0.15 25.0.3 21-ea"},
      {"1.11+", "11.0.2 17.0.15 25.0.3 21-ea"},
      {"17*", "17.0.15"},
      {"1.17*", "17.0.15"},
      {"11.0.2", "11.0.2"},
      {"11.0.2+", "11.0.2 17.0.15 25.0.3 21-ea"},
      {"11.0.3", ""},
      {"11.0.3+", "17.0.15 25.0.3 21-ea"},
      {"18+", "25.0.3 21-ea"},
      {"21", "21-ea"},
      {"21.0", "21-ea"},
      {"2", ""},
      {"1", ""},
      {"26+", ""},
      // A range ends with every version starting with its second number.
      {"17..21", "17.0.15 21-ea"},
      {"1.8..11", "1.8.0_151 11.0.2"},
      {"11.0.2..17.0.15", "11.0.2 17.0.15"},
      {"11.0.3..17.0.14", ""},
      {"17..17", "17.0.15"},
      {"8..25", "1.8.0_151 11.0.2 17.0.15 25.0.3 21-ea"},
      {"22..24", ""},
      {"21..17", ""},
      {"1..8", "1.8.0_151"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    // A reversed range such as "21..17" is well formed: it has to parse and then match nothing.
    const auto spec = jvm_catalog::parseSpec(c.spec);
    // Must be an ASSERT, because the next line dereferences the spec.
    ASSERT_TRUE(spec.has_value());
    EXPECT_EQ(versionsOf(jvm_catalog::matchingHomes(homes, *spec)), c.matching);
  }
}

// Specs are read more strictly than the versions in release files: "11_0" is refused here although
// parseVersion takes an underscore. One suffix may follow the last number, it can't be combined
// with a range, a range needs both ends and exactly two of them, and surrounding spaces are not
// trimmed.
TEST(JvmSpec, RejectsMalformedSpecs) {
  for (const char* text :
       {"",        "+",       "*",          "abc", "11++", "+11", "11*+", "1...8", "..21", "17..", "17+..21",
        "17..21+", "17..21*", "17..21..25", ".8",  "8.",   "-1",  " 11",  "11 ",   "17.*", "11_0", "99999999999"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(jvm_catalog::parseSpec(text).has_value());
  }
}

TEST(ScanFolders, OverrideReplacesTheUsualPlaces) {
  // The override is split at colons and its empty pieces are dropped, so "/a::/b:" gives two
  // folders. Neither the home folder nor the Java home is added to them.
  EXPECT_EQ(jvm_catalog::scanFolders("/a::/b:", "/home/u", "/jdk"), (std::vector<fs::path>{"/a", "/b"}));
  // An override that is set but empty still counts as an override and gives no folders, unlike the
  // null pointer below, which selects the usual places.
  EXPECT_TRUE(jvm_catalog::scanFolders("", "/home/u", "/jdk").empty());

  const auto usual = jvm_catalog::scanFolders(nullptr, "/home/u", nullptr);
  // Looks for these folders one by one, so the list may hold further places without breaking this
  // loop.
  for (const fs::path expected :
       {"/usr/lib/jvm", "/usr/java", "/opt", "/opt/java", "/home/u/.sdkman/candidates/java", "/home/u/.jdks"}) {
    EXPECT_NE(std::find(usual.begin(), usual.end(), expected), usual.end()) << expected;
  }
  // Filtering out what lies below the home folder leaves the machine-wide places in their original
  // order, the base for the comparisons below.
  std::vector<fs::path> system;
  std::copy_if(usual.begin(), usual.end(), std::back_inserter(system),
               [](const fs::path& folder) { return !folder.string().starts_with("/home/u/"); });
  // Pins the number of per-user places at six; adding or removing one in scanFolders means
  // changing this number.
  EXPECT_EQ(system.size(), usual.size() - 6);
  EXPECT_EQ(jvm_catalog::scanFolders(nullptr, nullptr, nullptr), system);
  // An empty home or Java home adds nothing, just like a null one.
  EXPECT_EQ(jvm_catalog::scanFolders(nullptr, "", ""), system);
  // The Java home is expected after the usual places, hence appended at the end.
  system.emplace_back("/jdk");
  EXPECT_EQ(jvm_catalog::scanFolders(nullptr, nullptr, "/jdk"), system);
}

// A scratch folder for JDK layouts. Its root is canonical, as the paths the
// catalog reports are.
class TempTree {
 public:
  [[nodiscard]] const fs::path& root() const { return root_; }

  // A JDK layout: `release` with the given text (none when nullopt) and
  // bin/java with the given mode (none when nullopt).
  fs::path makeHome(const fs::path& relative, const std::optional<std::string>& release,
                    std::optional<fs::perms> javaMode = fs::perms(0755)) const {
    // The relative path may have several levels; missing parents are created along with bin.
    const fs::path home = root_ / relative;
    fs::create_directories(home / "bin");
    // A null option leaves the file out altogether, while an empty string would create an empty
    // one.
    if (release) std::ofstream(home / "release") << *release;
    if (javaMode) {
      std::ofstream(home / "bin" / "java") << "#!/bin/sh\n";
      // The stream above is a temporary and is closed at the end of its statement, so the content
      // is written before the mode changes. Setting the mode explicitly also keeps it independent
      // of the umask.
      fs::permissions(home / "bin" / "java", *javaMode);
    }
    // The root is canonical and the folders made here are real ones, so a test can compare this
    // path directly with Home::path.
    return home;
  }

 private:
  test_support::TemporaryFolder folder_{"jvm_catalog_test"};
  // Must stay below folder_: members are initialized in the order of their declaration, and
  // fs::canonical needs a path that already exists.
  fs::path root_ = fs::canonical(folder_.path());
};

// Gives the one line of a release file that carries the version. The text goes in unescaped, so it
// must not contain a quote.
std::string releaseFor(const std::string& version) { return "JAVA_VERSION=\"" + version + "\"\n"; }

// GoogleTest constructs a new fixture object for each test, so tests start with an empty tree and
// can reuse folder names.
class JvmScan : public ::testing::Test {
 protected:
  TempTree tree;
};

// Puts one valid home beside entries that each miss one requirement, so an entry wrongly accepted
// shows up as a second result.
TEST_F(JvmScan, CountsOnlyHomesWithVersionAndExecutableJava) {
  tree.makeHome("jvm/good", releaseFor("17.0.15"));
  tree.makeHome("jvm/no-java", releaseFor("18"), std::nullopt);
  tree.makeHome("jvm/plain-java", releaseFor("19"), fs::perms(0644));
  // JAVA_VERSION_DATE begins with the wanted key, so a reader matching keys by prefix would take
  // the date for the version.
  tree.makeHome("jvm/no-version", "IMPLEMENTOR=\"Debian\"\nJAVA_VERSION_DATE=\"2025-04-15\"\n");
  tree.makeHome("jvm/bad-version", releaseFor("ea"));
  tree.makeHome("jvm/no-release", std::nullopt);
  // A directory usually has its execute bits set, so testing for those alone would accept this
  // bin/java; it has to be a file as well.
  fs::create_directories(tree.root() / "jvm/java-dir/bin/java");
  std::ofstream(tree.root() / "jvm/java-dir/release") << releaseFor("20");
  const fs::path fifoHome = tree.makeHome("jvm/fifo-release", std::nullopt);
  // Opening a FIFO for reading normally blocks until a writer comes. A scan that did so would hang
  // here instead of failing.
  ASSERT_EQ(::mkfifo((fifoHome / "release").c_str(), 0644), 0);
  // As the launcher reads it: a release file larger than any real one says
  // nothing, wherever its JAVA_VERSION stands.
  tree.makeHome("jvm/huge-release", releaseFor("21") + std::string(64 * 1024, '#'));
  // A plain file directly in the scanned folder is no home, even though its text is a valid
  // release file.
  std::ofstream(tree.root() / "jvm/a-file") << releaseFor("22");

  const auto homes = jvm_catalog::findHomes({tree.root() / "jvm"});
  ASSERT_EQ(homes.size(), 1U);
  EXPECT_EQ(homes[0].path, tree.root() / "jvm/good");
  EXPECT_EQ(homes[0].javaVersion, "17.0.15");
}

TEST_F(JvmScan, CountsAHomeOnceHoweverManyPathsLeadToIt) {
  const fs::path home = tree.makeHome("jvm/java-17-openjdk-amd64", releaseFor("17.0.15"));
  // A relative target is resolved from the folder that holds the link, here jvm.
  fs::create_directory_symlink("java-17-openjdk-amd64", tree.root() / "jvm/java-1.17.0-openjdk-amd64");
  fs::create_directories(tree.root() / "other");
  fs::create_directory_symlink(home, tree.root() / "other/link");

  // The home is reached as itself, through a relative link, through an absolute link from another
  // folder, and again because the first folder is repeated with a trailing slash. One entry must
  // remain, under the real name.
  const auto homes = jvm_catalog::findHomes({tree.root() / "jvm", tree.root() / "other", tree.root() / "jvm/"});
  ASSERT_EQ(homes.size(), 1U);
  EXPECT_EQ(homes[0].path, home);
}

// The layouts of the distributions' and vendors' packages in /usr/lib/jvm:
// the default and the alternatives' links (through /etc/alternatives on
// Fedora) lead to a home listed once, under its real name.
TEST(PackagedJdks, EachRealHomeIsListedOnce) {
  // Link targets are stored as written and may pass through other links. On Fedora jvm/java-17
  // leads to alternatives/java_sdk_17_openjdk and from there back to the real folder in jvm. The
  // Debian row chains two links inside jvm.
  const struct {
    const char* system;
    std::vector<std::string> homes;                          // below jvm/
    std::vector<std::pair<std::string, std::string>> links;  // below the scratch folder, and where each leads
  } cases[] = {
      {"Debian",
       {"java-17-openjdk-amd64", "temurin-25-jdk-amd64"},
       {{"jvm/java-1.17.0-openjdk-amd64", "java-17-openjdk-amd64"}, {"jvm/default-java", "java-1.17.0-openjdk-amd64"}}},
      {"Fedora",
       {"java-17-openjdk-17.0.15.0.6-1.fc40.x86_64"},
       {{"alternatives/java_sdk_17_openjdk", "../jvm/java-17-openjdk-17.0.15.0.6-1.fc40.x86_64"},
        {"alternatives/jre_17", "../jvm/java-17-openjdk-17.0.15.0.6-1.fc40.x86_64"},
        {"jvm/java-17-openjdk", "../alternatives/java_sdk_17_openjdk"},
        {"jvm/java-17", "../alternatives/java_sdk_17_openjdk"},
        {"jvm/jre-17", "../alternatives/jre_17"}}},
      {"vendors' packages",
       {"zulu17-ca-amd64", "bellsoft-java17-amd64", "graalvm-jdk-17", "java-17-amazon-corretto"},
       {{"jvm/zulu-17-amd64", "zulu17-ca-amd64"}}},
  };
  // A tree per row keeps the homes of one layout out of the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    const TempTree tree;
    std::vector<fs::path> expected;
    // All homes get the same version, even the one named temurin-25, since the version is read
    // from the release file and not from the folder name.
    for (const auto& home : c.homes) expected.push_back(tree.makeHome("jvm/" + home, releaseFor("17.0.15")));
    fs::create_directories(tree.root() / "alternatives");
    for (const auto& [link, target] : c.links) fs::create_directory_symlink(target, tree.root() / link);

    std::vector<fs::path> found;
    for (const auto& home : jvm_catalog::findHomes({tree.root() / "jvm"})) found.push_back(home.path);
    // With equal versions the order of the homes is not what is tested, so both lists are sorted.
    // A home listed twice still makes them differ in length.
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
  }
}

// The home itself lies outside the scanned folder and is reached through the link alone, yet its
// real path has to be reported.
TEST_F(JvmScan, ReportsCanonicalPathOfLinkedHome) {
  const fs::path home = tree.makeHome("elsewhere/jdk", releaseFor("21"));
  fs::create_directories(tree.root() / "jdks");
  fs::create_directory_symlink(home, tree.root() / "jdks/current");

  const auto homes = jvm_catalog::findHomes({tree.root() / "jdks"});
  ASSERT_EQ(homes.size(), 1U);
  EXPECT_EQ(homes[0].path, home);
}

// Folder a holds both the highest and the lowest version. Sorting within each folder and joining
// the results would put 1.8.0_151 second, so the order must be made over all folders together.
TEST_F(JvmScan, OrdersHighestFirstAcrossFolders) {
  tree.makeHome("a/jdk8", releaseFor("1.8.0_151"));
  tree.makeHome("a/jdk25", releaseFor("25.0.3"));
  tree.makeHome("b/jdk11", releaseFor("11.0.2"));
  tree.makeHome("b/jdk21", releaseFor("21-ea"));
  tree.makeHome("b/jdk17", releaseFor("17.0.15"));

  const auto homes = jvm_catalog::findHomes({tree.root() / "a", tree.root() / "b"});
  EXPECT_EQ(versionsOf(homes), "25.0.3 21-ea 17.0.15 11.0.2 1.8.0_151");
}

TEST_F(JvmScan, AcceptsAFolderThatIsItselfAHomeAndSkipsMissingFolders) {
  const fs::path home = tree.makeHome("jdk-21", releaseFor("21.0.2"));

  // The folder itself is accepted as a home, not just its children. The missing folder and the
  // path to a regular file add nothing and raise no error.
  const auto homes = jvm_catalog::findHomes({tree.root() / "missing", home, tree.root() / "jdk-21/bin/java"});
  ASSERT_EQ(homes.size(), 1U);
  EXPECT_EQ(homes[0].path, home);
  EXPECT_TRUE(jvm_catalog::findHomes({tree.root() / "missing"}).empty());
}

// Where Linux users keep JDKs: each installer's home is found, once however
// many links lead to it, below a home folder named with a space, a hyphen
// and letters beyond ASCII; so is the home JAVA_HOME names.
TEST(UsualPlaces, FindEveryInstallersJdksOnce) {
  // Ends with a slash because the rows append to it directly.
  const std::string user = "Zoë Martín-López/";
  const struct {
    const char* installer;
    std::string home;                // below the scratch folder
    std::vector<std::string> links;  // to the home
    bool byJavaHome = false;         // JAVA_HOME names the first link, else the home
  } cases[] = {
      {"SDKMAN", user + ".sdkman/candidates/java/17.0.15-tem", {user + ".sdkman/candidates/java/current"}},
      {"IntelliJ IDEA", user + ".jdks/corretto-17.0.15", {}},
      {"asdf", user + ".asdf/installs/java/temurin-17.0.15+6", {}},
      {"mise", user + ".local/share/mise/installs/java/17.0.15", {user + ".local/share/mise/installs/java/17"}},
      {"jbang", user + ".jbang/cache/jdks/17", {}},
      {"Gradle", user + ".gradle/jdks/eclipse_adoptium-17-amd64-linux.2", {}},
      {"older Gradle", user + ".gradle/jdks/eclipse_adoptium-17-amd64-linux/jdk-17.0.15+6", {}},
      {"JAVA_HOME", "opt/my-jdks/Zulu 17/zulu17", {}, true},
      {"JAVA_HOME through a link", "opt/my-jdks/Zulu 17/zulu17", {"opt/my-jdks/current"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.installer);
    const TempTree tree;
    const fs::path home = tree.makeHome(c.home, releaseFor("17.0.15"));
    // The JAVA_HOME rows place their JDK outside the user's folder, so it must be created here for
    // the home folder to exist.
    fs::create_directories(tree.root() / user);
    // In these rows a link stands in a folder above its home, which makeHome has already created.
    for (const auto& link : c.links) fs::create_directory_symlink(home, tree.root() / link);
    const std::string javaHome = (tree.root() / (c.links.empty() ? c.home : c.links.front())).string();

    // The pointers stay valid for the call: the temporary path lives until the end of this
    // statement, and javaHome is a local string.
    const auto folders =
        jvm_catalog::scanFolders(nullptr, (tree.root() / user).c_str(), c.byJavaHome ? javaHome.c_str() : nullptr);
    std::vector<fs::path> found;
    for (const auto& jdk : jvm_catalog::findHomes(folders)) {
      // The usual places include the machine's own folders, so JDKs installed there are filtered
      // out. The added slash keeps out a sibling folder whose name merely starts with the root's.
      if (jdk.path.string().starts_with(tree.root().string() + "/")) found.push_back(jdk.path);
    }
    EXPECT_EQ(found, std::vector<fs::path>{home});
  }
}

#ifdef JAVA_HOME_TOOL

using test_support::RunResult;

// Fixes the scan folders through the environment, which keeps the machine's own JDKs out of the
// result.
RunResult runTool(const std::string& scanDirs, const std::vector<std::string>& arguments) {
  test_support::RunOptions options;
  options.env["JAVA_HOME_SCAN_DIRS"] = scanDirs;
  options.arguments = arguments;
  return test_support::run(JAVA_HOME_TOOL, options);
}

// Without JAVA_HOME_SCAN_DIRS the tool scans the usual places: the user's
// installers' folders below HOME and the home JAVA_HOME names, beside the
// machine's own JDKs, none of which is a Java 33 or 34.
TEST(JavaHomeTool, FindsTheUsersAndJavaHomesJdks) {
  TempTree tree;
  const fs::path user = tree.root() / "Zoë Martín-López";
  const fs::path sdkman = tree.makeHome("Zoë Martín-López/.sdkman/candidates/java/33.0.1-tem", releaseFor("33.0.1"));
  const fs::path javaHome = tree.makeHome("opt/my-jdks/Zulu 34", releaseFor("34.0.2"));
  // Rows two and three differ in JAVA_HOME alone: Java 34 lies outside HOME and is found through
  // that variable or not at all. With -V the chosen home goes to standard output with a slash at
  // its end, and the list goes to standard error without one.
  const struct {
    std::vector<std::string> arguments;
    std::optional<std::string> javaHome;
    RunResult expected;
  } cases[] = {
      {{"-v", "33"}, std::nullopt, {sdkman.string() + "/\n", "", 0}},
      {{"-v", "34"}, javaHome.string(), {javaHome.string() + "/\n", "", 0}},
      {{"-v", "34"}, std::nullopt, {"", "Unable to find any JVMs matching version \"34\".\n", 1}},
      {{"-V", "-v", "33..34"},
       javaHome.string(),
       {javaHome.string() + "/\n",
        "Matching Java Virtual Machines (2):\n    34.0.2 (x86_64) \"Unknown\" - \"Unknown 34.0.2\" " +
            javaHome.string() + "\n    33.0.1 (x86_64) \"Unknown\" - \"Unknown 33.0.1\" " + sdkman.string() + "\n\n",
        0}},
  };
  for (const auto& c : cases) {
    // Reads the last argument, so a row must have at least one.
    SCOPED_TRACE(c.arguments.back() + (c.javaHome ? " with JAVA_HOME" : ""));
    test_support::RunOptions options;
    options.env["HOME"] = user.string();
    options.env["JAVA_HOME"] = c.javaHome;
    options.arguments = c.arguments;
    const RunResult run = test_support::run(JAVA_HOME_TOOL, options);
    EXPECT_EQ(run.out, c.expected.out);
    EXPECT_EQ(run.err, c.expected.err);
    EXPECT_EQ(run.status, c.expected.status);
  }
}

// The machine's own JDKs, with whatever links its packages made to them.
TEST(JavaHomeTool, ListsEachInstalledHomeOnce) {
  test_support::RunOptions options;
  options.env["JAVA_HOME"] = std::nullopt;
  options.arguments = {"-V"};
  const RunResult run = test_support::run(JAVA_HOME_TOOL, options);
  std::vector<std::string> homes;
  // Walks through the complete lines; text after the last newline would be ignored.
  for (std::size_t start = 0, end = 0; (end = run.err.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = run.err.substr(start, end - start);
    // Home lines are the ones indented by four spaces. The last quote followed by a space closes
    // the display name, and skipping those two characters leaves the path, even if it contains
    // spaces.
    if (line.starts_with("    ")) homes.push_back(line.substr(line.rfind("\" ") + 2));
  }
  std::sort(homes.begin(), homes.end());
  // adjacent_find compares neighbours, so it relies on the sort above. With no JDK installed the
  // list is empty and the test passes.
  EXPECT_EQ(std::adjacent_find(homes.begin(), homes.end()), homes.end()) << run.err;
}

TEST(JavaHomeTool, PrintsHomesAndErrorsLikeTheSystemTool) {
  TempTree tree;
  const fs::path jdk11 = tree.makeHome("jvm/jdk11", releaseFor("11.0.2"));
  // This release file names a vendor and an architecture, which appear in line17. The one of jdk11
  // has neither, and line11 shows the fallbacks "Unknown" and x86_64.
  const fs::path jdk17 =
      tree.makeHome("jvm/jdk17", "IMPLEMENTOR=\"Eclipse Adoptium\"\nJAVA_VERSION=\"17.0.15\"\nOS_ARCH=\"aarch64\"\n");
  fs::create_directory_symlink(jdk17, tree.root() / "jvm/jdk17-link");
  fs::create_directories(tree.root() / "empty");
  const std::string scanDirs = (tree.root() / "jvm").string() + ":" + (tree.root() / "missing").string();

  const std::string line11 = "    11.0.2 (x86_64) \"Unknown\" - \"Unknown 11.0.2\" " + jdk11.string() + "\n";
  const std::string line17 =
      "    17.0.15 (aarch64) \"Eclipse Adoptium\" - \"Eclipse Adoptium 17.0.15\" " + jdk17.string() + "\n";
  const std::string usage =
      "usage: java_home [-V | --verbose] [-v | --version SPEC] [-h | --help]\n"
      "SPEC: 17 or 17* (any 17.x), 17+ (17 or later), 17..21 (17 up to any 21.x)\n";
  // Status 0 means a home was printed or help was asked for, 1 that nothing matched, 2 that the
  // command line was wrong. Help goes to standard output, but the same text goes to standard error
  // after a mistake. A malformed spec is reported like one without a match, and a version without
  // -v is refused.
  const struct {
    std::string scanDirs;
    std::vector<std::string> arguments;
    RunResult expected;
  } cases[] = {
      {scanDirs, {}, {jdk17.string() + "/\n", "", 0}},
      {scanDirs, {"-v", "11"}, {jdk11.string() + "/\n", "", 0}},
      {scanDirs, {"-v", "1.11+"}, {jdk17.string() + "/\n", "", 0}},
      {scanDirs, {"--version", "11*"}, {jdk11.string() + "/\n", "", 0}},
      {scanDirs, {"-v", "99"}, {"", "Unable to find any JVMs matching version \"99\".\n", 1}},
      {scanDirs, {"-v", "11..17"}, {jdk17.string() + "/\n", "", 0}},
      {scanDirs, {"-v", "1.8..16"}, {jdk11.string() + "/\n", "", 0}},
      {scanDirs, {"-v", "12..16"}, {"", "Unable to find any JVMs matching version \"12..16\".\n", 1}},
      {scanDirs,
       {"-V", "-v", "7..11"},
       {jdk11.string() + "/\n", "Matching Java Virtual Machines (1):\n" + line11 + "\n", 0}},
      {scanDirs, {"-v", "not a version"}, {"", "Unable to find any JVMs matching version \"not a version\".\n", 1}},
      {scanDirs, {"-V"}, {jdk17.string() + "/\n", "Matching Java Virtual Machines (2):\n" + line17 + line11 + "\n", 0}},
      {scanDirs,
       {"-V", "-v", "11"},
       {jdk11.string() + "/\n", "Matching Java Virtual Machines (1):\n" + line11 + "\n", 0}},
      {(tree.root() / "empty").string(), {}, {"", "Unable to find any JVMs.\n", 1}},
      {scanDirs, {"-h"}, {usage, "", 0}},
      {scanDirs, {"-q"}, {"", usage, 2}},
      {scanDirs, {"-v"}, {"", usage, 2}},
      {scanDirs, {"11"}, {"", usage, 2}},
  };
  for (const auto& c : cases) {
    std::string command;
    for (const auto& argument : c.arguments) command += " " + argument;
    SCOPED_TRACE(command);
    const RunResult run = runTool(c.scanDirs, c.arguments);
    EXPECT_EQ(run.out, c.expected.out);
    EXPECT_EQ(run.err, c.expected.err);
    EXPECT_EQ(run.status, c.expected.status);
  }
}

#endif

}  // namespace
