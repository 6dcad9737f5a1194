/*
 * Checks what a launch shows before any Java code runs: the directory it works in, the verbose
 * log, and the one-line reason it gives when it cannot go on. Tests write the bundle's Info.plist
 * and, where a search matters, a java_home script in Contents/MacOS, then run the launcher and
 * compare its output. Everything a test needs on disk must exist before launch is called, as the
 * launcher reads it during that call.
 */
#include <gtest/gtest.h>

#include "launcher_fixture.hpp"

namespace e2e {
namespace {

class WorkingDirectory : public LauncherTest {
 protected:
  // The locator runs in the launcher's current directory and reports it.
  void recordDirectoryFromLocator() {
    // Standard output goes to the file and only "Unable" goes to standard error, so the search
    // finds no Java and the launch ends there. The directory seen is therefore the one in force
    // during the search.
    bundle.writeFile("Contents/MacOS/java_home",
                     "#!/bin/sh\npwd > \"" + (temp.path() / "cwd").string() + "\"\necho Unable >&2\n", true);
  }
  // The text keeps the newline that pwd writes, which is why the expectations end in "\n".
  std::string directoryAtSearch() { return readFile(temp.path() / "cwd"); }
};

TEST_F(WorkingDirectory, AbsentMeansHome) {
  bundle.writeInfo();
  recordDirectoryFromLocator();
  // With no arguments given, launch passes --verbose, which the check of the log line depends on.
  const auto result = launch();
  EXPECT_NE(result.out.find("Working Directory: '" + home().string() + "'\n"), std::string::npos) << result.out;
  EXPECT_EQ(directoryAtSearch(), home().string() + "\n");
}

TEST_F(WorkingDirectory, AppRootIsReplacedByTheBundlePath) {
  // The odd spelling is deliberate input: the ".." step and the trailing slash must be gone from
  // the logged path, so "Contents/../Contents/Resources/" becomes "Contents/Resources".
  bundle.set("WorkingDirectory", PlistValue::str("$APP_ROOT/Contents/../Contents/Resources/")).writeInfo();
  // The folder has to exist, as a launch stays in its starting directory when the requested one is
  // missing.
  fs::create_directories(bundle.path() / "Contents/Resources");
  recordDirectoryFromLocator();
  const auto result = launch();
  EXPECT_NE(result.out.find("Working Directory: '" + bundle.path().string() + "/Contents/Resources'\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(directoryAtSearch(), bundle.path().string() + "/Contents/Resources\n");
}

TEST_F(WorkingDirectory, UserHomeIsReplacedByTheHomeFolder) {
  bundle.set("WorkingDirectory", PlistValue::str("$USER_HOME/work")).writeInfo();
  fs::create_directories(home() / "work");
  recordDirectoryFromLocator();
  // The result is not needed; the file written by the locator is the evidence.
  launch();
  EXPECT_EQ(directoryAtSearch(), (home() / "work").string() + "\n");
}

TEST_F(WorkingDirectory, MissingFolderLeavesTheLaunchWhereItWas) {
  bundle.set("WorkingDirectory", PlistValue::str("$APP_ROOT/nowhere")).writeInfo();
  recordDirectoryFromLocator();
  RunOptions options;
  // A known starting directory, different from both the home and the bundle, makes it certain that
  // the launch did not move at all.
  options.workingDirectory = temp.path();
  const auto result = launch({"--verbose"}, options);
  // The log names the folder that was asked for even though the launch could not enter it; only
  // the locator's record shows where it really ran.
  EXPECT_NE(result.out.find("Working Directory: '" + bundle.path().string() + "/nowhere'\n"), std::string::npos);
  EXPECT_EQ(directoryAtSearch(), temp.path().string() + "\n");
  // This bundle has no Localizable.strings, so the key itself stands in for the message.
  EXPECT_EQ(result.err, "JRELoadError\n");
}

TEST_F(LauncherTest, AlertWithoutDisplayWritesTheReasonAndExitsOne) {
  bundle.set("JVMRuntime", PlistValue::str("missing")).writeInfo();
  bundle.writeFile("Contents/Resources/en.lproj/Localizable.strings",
                   "\"JRELoadError\" = \"The bundled Java runtime cannot be loaded.\";");
  RunOptions options;
  options.env["DISPLAY"] = std::nullopt;
  // The empty argument list replaces the default --verbose; with the log on, standard output would
  // not be empty.
  const auto result = launch({}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "The bundled Java runtime cannot be loaded.\n");
}

// Verbose output is read line by line: its first line names the
// application, no line is empty, and none reports a search of the Java
// browser plug-in's JRE, which only macOS installs, so that the search goes
// on from "Searching for a Java N" to the JDKs.
enum class Runtime { bundled, installedJdk, none };

// The expected text is searched for as one substring, so its lines must follow each other without
// a gap, and a last line without a newline matches as a prefix.
struct VerboseCase {
  const char* name;
  std::vector<std::pair<std::string, PlistValue>> keys;
  Runtime runtime;       // the bundle's own is Contents/PlugIns/jdk
  const char* expected;  // consecutive lines of the log
};

void PrintTo(const VerboseCase& c, std::ostream* os) { *os << c.name; }

class VerboseLog : public LauncherTest, public testing::WithParamInterface<VerboseCase> {};

TEST_P(VerboseLog, NamesTheApplicationFirstAndHasNoEmptyOrForeignLine) {
  for (const auto& [key, value] : GetParam().keys) bundle.set(key, value);
  bundle.writeInfo();
  const fs::path jdk = temp.path() / "jdks/jdk-17";
  // The JDK is made for every case but is found only when the script prints its path. Its version
  // agrees with the "Found a Java 17.0.2 JDK" line expected below.
  makeStubJdk(jdk, "JAVA_VERSION=\"17.0.2\"\n");
  if (GetParam().runtime == Runtime::bundled) bundle.addStubRuntime("jdk", "Contents/Home/lib");
  if (GetParam().runtime == Runtime::installedJdk) {
    useJavaHomeScript(jdk.string() + "\n");
  } else {
    // The bundled case takes this branch as well, so its runtime can come only from the bundle and
    // never from the script.
    useJavaHomeScript("", "Unable to find any JVMs matching version \"1.17+\".\n");
  }
  const auto result = launch();
  EXPECT_TRUE(result.out.starts_with("Loading Application 'Demo'\nWorking Directory: '")) << result.out;
  // Two newlines in a row are what an empty line looks like in the raw output.
  EXPECT_EQ(result.out.find("\n\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("JRE search exception"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(GetParam().expected), std::string::npos) << result.out;
}

// JrePreferred has the same installed JDK as JdkFound, so its failure comes from the preference
// and not from a lack of Java. BundledRuntime expects only the label, as the path after it lies in
// a temporary folder.
INSTANTIATE_TEST_SUITE_P(
    Table, VerboseLog,
    testing::Values(VerboseCase{"JdkFound",
                                {{"JVMVersion", PlistValue::str("17")}},
                                Runtime::installedJdk,
                                "Searching for a Java 17\nNo matching JRE found.\nFound a Java 17.0.2 JDK\n"},
                    VerboseCase{"NothingFound",
                                {{"JVMVersion", PlistValue::str("17")}},
                                Runtime::none,
                                "Searching for a Java 17\nNo matching JRE found.\nNo matching JDK found.\n"},
                    VerboseCase{"JrePreferred",
                                {{"JVMVersion", PlistValue::str("17")}, {"JREPreferred", PlistValue::boolean(true)}},
                                Runtime::installedJdk,
                                "Searching for a Java 17\nNo matching JRE found.\n"
                                "A JRE is preferred; will not search for a JDK.\nNo matching JRE or JDK found.\n"},
                    VerboseCase{
                        "BundledRuntime", {{"JVMRuntime", PlistValue::str("jdk")}}, Runtime::bundled, "Launchpath: "}),
    [](const auto& p) { return p.param.name; });

struct BadInputCase {
  const char* name;
  std::optional<std::string> infoBytes;  // nothing: no Info.plist at all
  std::vector<std::string> mentions;     // what the message must name
};

void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

class BadInput : public LauncherTest, public testing::WithParamInterface<BadInputCase> {};

TEST_P(BadInput, ClearErrorAndExitOne) {
  if (GetParam().infoBytes) bundle.writeRawInfo(*GetParam().infoBytes);
  const auto result = launch();
  EXPECT_EQ(result.status, 1) << result.err;
  // Exactly one newline means that the reason is a single line, even when the parser has details
  // to give.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  for (const auto& text : GetParam().mentions) {
    EXPECT_NE(result.err.find(text), std::string::npos) << "'" << text << "' not in: " << result.err;
  }
}

// The name is valid, so the given key is the only entry that can be refused.
std::string infoWith(const std::string& key, const PlistValue& value) {
  return plistBytes({{"CFBundleName", PlistValue::str("Demo")}, {key, value}});
}

// A binary property list ends with the trailer that locates its objects. Cutting off the second
// half removes the trailer but keeps the leading signature, so the file still looks like a binary
// list at first sight.
std::string truncatedBinary() {
  const std::string bytes =
      plistBytes({{"CFBundleName", PlistValue::str("Demo")}, {"JVMRuntime", PlistValue::str("jdk")}}, true);
  return bytes.substr(0, bytes.size() / 2);
}

// The garbage begins with a null byte, so its length of 10 is given explicitly (3 bytes and the 7
// letters of "garbage"); without it the string would be empty. The wrong-type cases must name both
// the key and the type it should have.
INSTANTIATE_TEST_SUITE_P(
    Table, BadInput,
    testing::Values(
        BadInputCase{"NoInfoPlist", std::nullopt, {"Info.plist"}},
        BadInputCase{"MalformedXml",
                     "<?xml version=\"1.0\"?><plist><dict><key>JVMRuntime</key><string>x</dict>",
                     {"Info.plist"}},
        BadInputCase{"TruncatedBinary", truncatedBinary(), {"Info.plist"}},
        BadInputCase{"Garbage", std::string("\0\xff\x01garbage", 10), {"Info.plist"}},
        BadInputCase{
            "TopLevelArray", "<?xml version=\"1.0\"?><plist><array><string>x</string></array></plist>", {"Info.plist"}},
        BadInputCase{"VersionAsInteger", infoWith("JVMVersion", PlistValue::integer(11)), {"JVMVersion", "string"}},
        BadInputCase{
            "PreferenceAsString", infoWith("JREPreferred", PlistValue::str("yes")), {"JREPreferred", "boolean"}},
        BadInputCase{
            "RuntimeAsArray", infoWith("JVMRuntime", PlistValue::stringArray({"jdk"})), {"JVMRuntime", "string"}},
        BadInputCase{"WorkingDirectoryAsDictionary",
                     infoWith("WorkingDirectory", PlistValue::dict({})),
                     {"WorkingDirectory", "string"}}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace e2e
