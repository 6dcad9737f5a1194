#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "launcher_fixture.hpp"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Input at the extremes of what the system allows, launched on the recording
// stub runtime: each ends with its defined outcome, in bounded time.
class HostileCase : public LauncherTest {
 protected:
  HostileCase() {
    bundle.set("JVMRuntime", PlistValue::str("rt"));
    bundle.addStubRuntime("rt", "Contents/Home/lib");
  }

  RunResult launchRecorded(std::vector<std::string> arguments, RunOptions options = {}) {
    options.env["STUB_JLI_RECORD"] = record().string();
    return launch(std::move(arguments), options);
  }

  [[nodiscard]] fs::path record() const { return temp.path() / "jli.record"; }

  // The launch vector of the one recorded call.
  [[nodiscard]] std::vector<std::string> launchVector() const {
    const auto calls = readStubCalls(record());
    return calls.size() == 1 ? calls.front().argv : std::vector<std::string>{};
  }

  // The value of the -Djava.class.path option of the launch vector.
  [[nodiscard]] std::string recordedClassPath() const {
    for (const auto& entry : launchVector()) {
      if (entry.starts_with("-Djava.class.path=")) return entry.substr(18);
    }
    return "(none)";
  }

  // A java_home search: no runtime in the bundle, a version to look for.
  void searchInstalledJava(const std::string& locator) {
    bundle.remove("JVMRuntime").set("JVMVersion", PlistValue::str("11")).writeInfo();
    bundle.writeFile("Contents/MacOS/java_home", locator, true);
  }

  // Every regular file under a folder with its bytes.
  static std::map<fs::path, std::string> snapshot(const fs::path& folder) {
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) files[entry.path()] = readFile(entry.path());
    }
    return files;
  }

  // True when the launcher carries AddressSanitizer, whose shadow memory
  // needs more address space than any low limit leaves.
  static bool launcherIsInstrumented() { return readFile(launcherBinary()).find("__asan_init") != std::string::npos; }
};

// Bytes 1 to 255 but '/' (a colon is refused, as a class path cannot hold
// it), ending in ".app".
std::string bundleName(unsigned first, unsigned last) {
  std::string name;
  for (unsigned byte = first; byte <= last; ++byte) {
    if (byte != '/' && byte != ':') name += static_cast<char>(byte);
  }
  return name + ".app";
}

struct PathCase {
  const char* name;
  std::string folder;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class BundlePaths : public HostileCase, public testing::WithParamInterface<PathCase> {
 protected:
  BundlePaths() : app(temp.path() / GetParam().folder) {
    app.set("JVMRuntime", PlistValue::str("rt")).set("JVMMainClassName", PlistValue::str("app.Main"));
    app.addStubRuntime("rt", "Contents/Home/lib");
    fs::create_directories(app.path() / "Contents/Java");
  }

  RunResult launchApp(RunOptions options = {}) {
    options.env["HOME"] = home().string();
    options.env["TMPDIR"] = tmp().string();
    options.env["STUB_JLI_RECORD"] = record().string();
    return run(app.executable(), options);
  }

  BundleBuilder app;
};

// Every byte of the path reaches the runtime as it is.
TEST_P(BundlePaths, LaunchWithThePathIntact) {
  app.writeInfo();
  const auto result = launchApp();
  ASSERT_EQ(result.status, 0) << result.err;
  const auto argv = launchVector();
  const std::string bundlePath = app.path().string();
  EXPECT_NE(std::find(argv.begin(), argv.end(), "-Djava.library.path=" + bundlePath + "/Contents/MacOS"), argv.end());
  EXPECT_NE(std::find(argv.begin(), argv.end(), "-Djava.class.path=" + bundlePath + "/Contents/Java/Classes"),
            argv.end());
}

// The reason on standard error holds the path's bytes unchanged, whether or
// not they are UTF-8.
TEST_P(BundlePaths, FailureNamesThePathByteForByte) {
  app.writeRawInfo("not a property list");
  const auto result = launchApp();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Cannot parse " + (app.path() / "Contents/Info.plist").string() + ": not a valid property list\n");
  EXPECT_FALSE(fs::exists(record()));
}

// On a display the dialog shows the reason; GTK would warn about, and cut or
// garble, text that is not UTF-8, so the dialog gets U+FFFD for each faulty
// byte while standard error still carries the bytes alone.
TEST_P(BundlePaths, FailureDialogTakesThePath) {
  VirtualDisplay display;
  app.writeRawInfo("not a property list");
  RunOptions options;
  options.env["DISPLAY"] = display.name();
  options.env["NO_AT_BRIDGE"] = "1";
  auto launched = std::async(std::launch::async, [&] { return launchApp(options); });

  RunOptions tool;
  tool.env["DISPLAY"] = display.name();
  tool.arguments = {"search", "--sync", "--onlyvisible", "--name", "^launcher$"};
  tool.timeoutSeconds = 30;
  ASSERT_EQ(run("/usr/bin/xdotool", tool).status, 0) << "no dialog appeared";
  display.screenshot(outputDirectory() / (std::string("hostile-path-alert-") + GetParam().name + ".png"));
  tool.arguments = {"key", "Return"};
  EXPECT_EQ(run("/usr/bin/xdotool", tool).status, 0);
  ASSERT_EQ(launched.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const auto result = launched.get();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Cannot parse " + (app.path() / "Contents/Info.plist").string() + ": not a valid property list\n");
}

// An executable named with bytes that are not UTF-8 titles its dialog with
// U+FFFD in their place.
TEST_F(HostileCase, ExecutableNameThatIsNotUtf8TitlesTheDialog) {
  VirtualDisplay display;
  bundle.set("JVMRuntime", PlistValue::str("missing")).writeInfo();
  const fs::path executable = bundle.path() / "Contents/MacOS/launcher\xff\xc3";
  fs::rename(bundle.executable(), executable);
  RunOptions options;
  options.env["DISPLAY"] = display.name();
  options.env["NO_AT_BRIDGE"] = "1";
  options.env["HOME"] = home().string();
  auto launched = std::async(std::launch::async, [&] { return run(executable, options); });

  RunOptions tool;
  tool.env["DISPLAY"] = display.name();
  tool.arguments = {"search", "--sync", "--onlyvisible", "--name", "^launcher\xef\xbf\xbd\xef\xbf\xbd$"};
  tool.timeoutSeconds = 30;
  const auto found = run("/usr/bin/xdotool", tool);
  tool.arguments = {"key", "Return"};
  EXPECT_EQ(run("/usr/bin/xdotool", tool).status, 0);
  ASSERT_EQ(launched.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const auto result = launched.get();
  EXPECT_EQ(found.status, 0) << "no dialog with that title appeared";
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "JRELoadError\n");
}

// A DISPLAY whose server takes the connection and never answers: the launch
// goes on without the modifier keys, in bounded time.
TEST_F(HostileCase, SilentDisplayLaunchesWithoutModifierKeys) {
  const SilentDisplay display;
  bundle.writeInfo();
  RunOptions options;
  options.env["DISPLAY"] = display.name();
  options.timeoutSeconds = 30;
  const auto started = Clock::now();
  const auto result = launchRecorded({}, options);
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
  ASSERT_EQ(result.status, 0) << result.err;
  const auto argv = launchVector();
  ASSERT_FALSE(argv.empty());
  for (const auto& entry : argv) EXPECT_FALSE(entry.starts_with("-DLaunchModifierFlag")) << entry;
}

// A failed launch on that display reports its reason on standard error and
// exits, with no dialog to wait for.
TEST_F(HostileCase, SilentDisplayFailureReportsWithoutADialog) {
  const SilentDisplay display;
  bundle.set("JVMRuntime", PlistValue::str("missing")).writeInfo();
  RunOptions options;
  options.env["DISPLAY"] = display.name();
  options.timeoutSeconds = 30;
  const auto started = Clock::now();
  const auto result = launchRecorded({}, options);
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "JRELoadError\n");
  EXPECT_FALSE(fs::exists(record()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BundlePaths,
    testing::Values(PathCase{"ControlAndAsciiBytes", bundleName(1, 127)}, PathCase{"HighBytes", bundleName(128, 255)},
                    PathCase{"BrokenSequences", "D\xc3\xa9mo \xe2\x82 \xf0\x9f\x98 \xc0\xaf \xed\xa0\x80 \xff.app"}),
    [](const auto& p) { return p.param.name; });

// Arguments as large and as many as the system passes: all reach the
// launch vector, in order, unchanged.
struct ArgumentsCase {
  const char* name;
  std::vector<std::string> arguments;
};
void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }

// Bytes 1 to 255 over and over: a single argument may hold up to 128 KiB.
std::vector<std::string> megabyteInTenArguments() {
  std::vector<std::string> arguments;
  for (int i = 0; i < 10; ++i) {
    std::string argument;
    for (std::size_t n = 0; n < 104'858; ++n) argument += static_cast<char>(1 + (n + i) % 255);
    arguments.push_back(argument);
  }
  return arguments;
}

std::vector<std::string> tenThousandArguments() {
  std::vector<std::string> arguments;
  for (int i = 0; i < 10'000; ++i) arguments.push_back("argument " + std::to_string(i) + " \xff\n'\"$");
  return arguments;
}

class Arguments : public HostileCase, public testing::WithParamInterface<ArgumentsCase> {};

TEST_P(Arguments, ReachTheLaunchVectorIntact) {
  bundle.writeInfo();
  RunOptions options;
  options.timeoutSeconds = 30;
  const auto result = launchRecorded(GetParam().arguments, options);
  ASSERT_EQ(result.status, 0) << result.err.substr(0, 1000);
  const auto argv = launchVector();
  const auto& sent = GetParam().arguments;
  ASSERT_GE(argv.size(), sent.size());
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), argv.end() - static_cast<std::ptrdiff_t>(sent.size())));
  EXPECT_EQ(argv.end()[-static_cast<std::ptrdiff_t>(sent.size()) - 1], "app.Main");
}

INSTANTIATE_TEST_SUITE_P(Table, Arguments,
                         testing::Values(ArgumentsCase{"OneMegabyteInTenArguments", megabyteInTenArguments()},
                                         ArgumentsCase{"TenThousandArguments", tenThousandArguments()}),
                         [](const auto& p) { return p.param.name; });

TEST_F(HostileCase, TenThousandClassPathEntriesAllReachTheClassPath) {
  std::vector<std::string> entries;
  std::string expected;
  for (int i = 0; i < 10'000; ++i) {
    entries.push_back("$APP_ROOT/Contents/Java/lib-" + std::to_string(i) + ".jar");
    expected += (i > 0 ? ":" : "") + bundle.path().string() + "/Contents/Java/lib-" + std::to_string(i) + ".jar";
  }
  bundle.set("JVMClassPath", PlistValue::stringArray(entries)).writeInfo();
  const auto started = Clock::now();
  const auto result = launchRecorded({});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(recordedClassPath(), expected);
}

TEST_F(HostileCase, TenThousandJarsAllReachTheClassPath) {
  const fs::path java = bundle.path() / "Contents/Java";
  std::set<std::string> expected;
  for (int i = 0; i < 10'000; ++i) {
    const std::string name = "lib-" + std::to_string(i) + ".jar";
    std::ofstream(java / name).flush();
    expected.insert(java.string() + "/" + name);
  }
  bundle.writeInfo();
  const auto started = Clock::now();
  const auto result = launchRecorded({});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
  std::string classPath = recordedClassPath();
  ASSERT_TRUE(classPath.starts_with(java.string() + "/Classes:")) << classPath.substr(0, 200);
  classPath.erase(0, java.string().size() + 9);
  std::set<std::string> found;
  for (std::size_t start = 0; start <= classPath.size();) {
    const auto end = std::min(classPath.find(':', start), classPath.size());
    found.insert(classPath.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(found, expected);
}

// Sixty thousand variables that name the bundle (about as many as fit in
// the space the system gives a new program): the runtime finds each of them
// rewritten, after a start-up that grows with their number alone, 1.3 s
// under the sanitizers on a loaded two-core machine. Set one at a time, each
// search of the whole environment made it grow with its square: 18 s or more
// for these.
TEST_F(HostileCase, SixtyThousandVariablesNamingTheBundleAreAllRewritten) {
  bundle.writeInfo();
  const fs::path seen = temp.path() / "environment";
  RunOptions options;
  options.env["STUB_JLI_ENVIRONMENT"] = seen.string();
  constexpr int count = 60'000;
  for (int i = 0; i < count; ++i) options.env["E" + std::to_string(i)] = "$APP_ROOT";
  const auto started = Clock::now();
  const auto result = launchRecorded({}, options);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(12));

  const std::string bytes = readFile(seen);
  std::set<std::string> entries;
  for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
    entries.insert(bytes.substr(start, end - start));
  }
  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(entries.contains("E" + std::to_string(i) + "=" + bundle.path().string())) << i;
  }
}

// A UTF-16 strings table is read up to its first unpaired surrogate: the
// entries before it keep their texts, the one it breaks and those after it
// fall back to their keys. The alert shows one of the two, never a
// half-decoded text.
struct SurrogateCase {
  const char* name;
  std::u16string table;
  std::string alert;
};
void PrintTo(const SurrogateCase& c, std::ostream* os) { *os << c.name; }

std::string utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8U);
    const char low = static_cast<char>(unit & 0xFFU);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

class Utf16Strings : public HostileCase, public testing::WithParamInterface<SurrogateCase> {};

TEST_P(Utf16Strings, LoneSurrogateEndsTheTable) {
  bundle.set("JVMRuntime", PlistValue::str("missing")).writeInfo();
  for (const bool bigEndian : {false, true}) {
    bundle.writeFile("Contents/Resources/en.lproj/Localizable.strings", utf16(GetParam().table, bigEndian));
    const auto result = launch({});
    EXPECT_EQ(result.status, 1) << bigEndian;
    EXPECT_EQ(result.err, GetParam().alert + "\n") << bigEndian;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Utf16Strings,
    testing::Values(
        SurrogateCase{"HighInTheText", u"\"JRELoadError\" = \"Demo \xD800 cannot start.\";\n", "JRELoadError"},
        SurrogateCase{"LowInTheText", u"\"JRELoadError\" = \"Demo \xDC00 cannot start.\";\n", "JRELoadError"},
        SurrogateCase{"AfterTheEntry", u"\"JRELoadError\" = \"Demo cannot start.\";\n\"Other\" = \"\xDBFF\";\n",
                      "Demo cannot start."},
        SurrogateCase{"PairedIsKept", u"\"JRELoadError\" = \"Demo \xD83D\xDE00 cannot start.\";\n",
                      "Demo \xF0\x9F\x98\x80 cannot start."}),
    [](const auto& p) { return p.param.name; });

// The user's preferences XML never resolves an entity of its own: external
// ones are not fetched and internal ones are not expanded; the reference
// stays in the option as written.
struct EntityCase {
  const char* name;
  std::string doctype;  // {M} the marker file
};
void PrintTo(const EntityCase& c, std::ostream* os) { *os << c.name; }

class PreferenceEntities : public HostileCase, public testing::WithParamInterface<EntityCase> {};

TEST_P(PreferenceEntities, AreTakenLiterally) {
  const fs::path marker = temp.path() / "marker.txt";
  std::ofstream(marker) << "MARKER-FROM-FILE";
  std::string doctype = GetParam().doctype;
  if (const auto at = doctype.find("{M}"); at != std::string::npos) doctype.replace(at, 3, marker.string());
  bundle.set("CFBundleIdentifier", PlistValue::str("alpha.beta.Gamma"))
      .set("JVMDefaultOptions", PlistValue::dict({{"a", PlistValue::str("-Da=bundle")}}))
      .writeInfo();
  const fs::path prefs = home() / ".java/.userPrefs/alpha/beta/Gamma/JVMOptions/prefs.xml";
  fs::create_directories(prefs.parent_path());
  std::ofstream(prefs) << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                       << doctype << "<map MAP_XML_VERSION=\"1.0\">\n  <entry key=\"a\" value=\"-Da=&x;\"/>\n</map>\n";
  const auto started = Clock::now();
  const auto result = launchRecorded({});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
  const auto argv = launchVector();
  EXPECT_NE(std::find(argv.begin(), argv.end(), "-Da=&x;"), argv.end());
  for (const auto& entry : argv) EXPECT_EQ(entry.find("MARKER"), std::string::npos) << entry;
}

std::string billionLaughs() {
  std::string doctype = "<!DOCTYPE map [\n<!ENTITY l0 \"lol\">\n";
  for (int i = 1; i <= 9; ++i) {
    doctype += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) doctype += "&l" + std::to_string(i - 1) + ";";
    doctype += "\">\n";
  }
  return doctype + "<!ENTITY x \"&l9;\">\n]>\n";
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreferenceEntities,
    testing::Values(EntityCase{"ExternalFile", "<!DOCTYPE map [<!ENTITY x SYSTEM \"file://{M}\">]>\n"},
                    EntityCase{"ExternalParameter",
                               "<!DOCTYPE map [<!ENTITY % p SYSTEM \"{M}\"> %p; <!ENTITY x \"y\">]>\n"},
                    EntityCase{"BillionLaughs", billionLaughs()}),
    [](const auto& p) { return p.param.name; });

// Whatever a java_home prints, or however long it takes, the search ends with
// no match, within the tool's 30 s.
struct LocatorCase {
  const char* name;
  std::string script;
};
void PrintTo(const LocatorCase& c, std::ostream* os) { *os << c.name; }

class BrokenLocator : public HostileCase, public testing::WithParamInterface<LocatorCase> {};

TEST_P(BrokenLocator, MeansNoMatch) {
  searchInstalledJava("#!/bin/sh\n" + GetParam().script);
  RunOptions options;
  options.timeoutSeconds = 50;
  const auto started = Clock::now();
  const auto result = launch({}, options);
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(40));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "JRExLoadFullError\n");
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenLocator,
                         testing::Values(LocatorCase{"BinaryGarbage", "head -c 4096 /dev/urandom\n"},
                                         LocatorCase{"GarbageWithASlash", "printf '\\377\\376-11/\\0\\n'\n"},
                                         LocatorCase{"Nothing", ""}, LocatorCase{"NothingAndAFailure", "exit 3\n"},
                                         LocatorCase{"KilledBySignal", "kill -KILL $$\n"},
                                         LocatorCase{"NeverEnds", "exec sleep 300\n"}),
                         [](const auto& p) { return p.param.name; });

bool processExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// Ctrl-C at a terminal signals the job's whole process group: the launcher,
// the java_home it waits for and that one's children all end.
TEST_F(HostileCase, InterruptDuringTheSearchEndsEverything) {
  const fs::path locatorPid = temp.path() / "locator.pid";
  const fs::path childPid = temp.path() / "child.pid";
  searchInstalledJava("#!/bin/sh\necho $$ > '" + locatorPid.string() + "'\nsh -c 'echo $$ > \"" + childPid.string() +
                      "\"; exec sleep 300'\n");
  std::promise<int> launcherPid;
  RunOptions options;
  options.ownProcessGroup = true;
  options.timeoutSeconds = 40;
  options.started = [&](int pid) { launcherPid.set_value(pid); };
  auto launched = std::async(std::launch::async, [&] { return launch({}, options); });
  const pid_t group = launcherPid.get_future().get();

  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!(fs::exists(childPid) && !readFile(childPid).empty()) && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(fs::exists(childPid)) << "the locator's child never started";
  const pid_t locator = std::stoi(readFile(locatorPid));
  const pid_t child = std::stoi(readFile(childPid));
  ASSERT_EQ(::kill(-group, SIGINT), 0);

  ASSERT_EQ(launched.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(launched.get().status, 128 + SIGINT);
  const auto gone = Clock::now() + std::chrono::seconds(5);
  while ((processExists(locator) || processExists(child)) && Clock::now() < gone) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(processExists(locator));
  EXPECT_FALSE(processExists(child));
  ::kill(child, SIGKILL);
}

// Started with 0, 1 and 2 closed, the launcher's first files take those
// numbers; nothing it prints may land in them.
struct ClosedCase {
  const char* name;
  bool fails;
  std::vector<int> closed;
};
void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

class ClosedStreams : public HostileCase, public testing::WithParamInterface<ClosedCase> {};

TEST_P(ClosedStreams, WriteIntoNoFile) {
  if (GetParam().fails) bundle.set("JVMRuntime", PlistValue::str("missing"));
  bundle.set("CFBundleIdentifier", PlistValue::str("alpha.beta.Gamma"))
      .set("JVMDefaultOptions", PlistValue::dict({{"a", PlistValue::str("-Da=bundle")}}))
      .writeInfo();
  bundle.writeFile("Contents/Resources/en.lproj/Localizable.strings", "\"JRELoadError\" = \"Demo cannot start.\";\n");
  fs::create_directories(home() / ".java/.userPrefs/alpha/beta/Gamma/JVMOptions");
  std::ofstream(home() / ".java/.userPrefs/alpha/beta/Gamma/JVMOptions/prefs.xml")
      << "<map><entry key=\"a\" value=\"-Da=user\"/></map>\n";
  const auto bundleFiles = snapshot(bundle.path());
  const auto homeFiles = snapshot(home());

  RunOptions options;
  options.closedStreams = GetParam().closed;
  const auto result = launchRecorded({"--verbose"}, options);
  EXPECT_EQ(result.status, GetParam().fails ? 1 : 0);
  EXPECT_EQ(snapshot(bundle.path()), bundleFiles);
  EXPECT_EQ(snapshot(home()), homeFiles);
  if (!GetParam().fails) {
    const auto argv = launchVector();
    EXPECT_NE(std::find(argv.begin(), argv.end(), "-Da=user"), argv.end());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ClosedStreams,
                         testing::Values(ClosedCase{"AllThreeLaunch", false, {0, 1, 2}},
                                         ClosedCase{"AllThreeFail", true, {0, 1, 2}},
                                         ClosedCase{"OutputAndErrorFail", true, {1, 2}},
                                         ClosedCase{"ErrorOnlyFail", true, {2}}),
                         [](const auto& p) { return p.param.name; });

// Too few file descriptors to run java_home: the alert names that cause
// rather than claiming that no Java matches. Fewer than 6 leave too few for
// the sanitizers' own checks in an instrumented launcher.
class FewDescriptors : public HostileCase, public testing::WithParamInterface<unsigned long> {};

TEST_P(FewDescriptors, ForTheSearchSaySo) {
  searchInstalledJava("#!/bin/sh\necho /opt/jdk-11/\n");
  RunOptions options;
  options.limits = {{RLIMIT_NOFILE, GetParam()}};
  const auto result = launch({}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.starts_with("The search for a Java runtime failed: ")) << result.err;
  EXPECT_TRUE(result.err.ends_with(" failed: Too many open files\n")) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Table, FewDescriptors, testing::Values(6UL, 7UL, 8UL),
                         [](const auto& p) { return "Limit" + std::to_string(p.param); });

// Little address space is the runtime's to handle: the launcher's own steps
// fit well within it.
TEST_F(HostileCase, LowAddressSpaceStillReachesTheRuntime) {
  if (launcherIsInstrumented()) GTEST_SKIP() << "AddressSanitizer needs terabytes of address space";
  bundle.writeInfo();
  RunOptions options;
  options.limits = {{RLIMIT_AS, 64UL << 20U}};
  const auto result = launchRecorded({}, options);
  ASSERT_EQ(result.status, 0) << result.err;
  const auto argv = launchVector();
  ASSERT_FALSE(argv.empty());
  EXPECT_EQ(argv.back(), "app.Main");
}

}  // namespace
}  // namespace e2e
