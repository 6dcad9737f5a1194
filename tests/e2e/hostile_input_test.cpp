#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <functional>

#include "launcher_fixture.hpp"
#include "support/flavour.hpp"

namespace e2e {
namespace {

// Bundles and files made to break the launcher: each launch must end, in
// bounded time and memory, with the specified outcome or a clear reason.
class HostileInput : public LauncherTest {
 protected:
  // The stub runtime inside the bundle, in its last candidate folder.
  void useStubRuntime() {
    bundle.set("JVMRuntime", PlistValue::str("rt"));
    bundle.addStubRuntime("rt", "Contents/Home/lib");
  }

  // A FIFO where a file is expected: opening it for reading blocks until a
  // writer comes, which none ever does.
  static void makeFifo(const fs::path& path) {
    fs::create_directories(path.parent_path());
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
  }

  static RunOptions within(int seconds) {
    RunOptions options;
    options.timeoutSeconds = seconds;
    return options;
  }
};

TEST_F(HostileInput, LocatorThatPrintsForeverIsCutOff) {
  bundle.set("JVMVersion", PlistValue::str("11")).writeInfo();
  bundle.writeFile("Contents/MacOS/java_home", "#!/bin/sh\nexec yes /opt/jdk-11/\n", true);
  const auto result = launch({"--verbose"}, within(30));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "JRExLoadFullError\n");
  EXPECT_NE(result.out.find("JDK search exception: '" + (bundle.path() / "Contents/MacOS/java_home").string() +
                            " wrote more than 1048576 bytes to its standard output'\n"),
            std::string::npos)
      << result.out.substr(0, 2000);
}

// A locator may start a process of its own that outlives it and keeps its
// output open; what the locator printed before it exited is its answer.
TEST_F(HostileInput, LocatorThatLeavesAProcessHoldingItsOutputIsNotWaitedFor) {
  const fs::path jdk = temp.path() / "jdks/jdk-11.0.2";
  makeStubJdk(jdk, "JAVA_VERSION=\"11.0.2\"\n");
  const fs::path leftover = temp.path() / "leftover.pid";
  bundle.set("JVMVersion", PlistValue::str("11")).writeInfo();
  bundle.writeFile(
      "Contents/MacOS/java_home",
      "#!/bin/sh\nprintf '%s/\\n' '" + jdk.string() + "'\nsleep 300 &\necho $! > '" + leftover.string() + "'\n", true);
  const auto result = launch({"--verbose"}, within(20));
  if (fs::exists(leftover)) ::kill(std::stoi(readFile(leftover)), SIGKILL);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("JDK version qualifies\n"), std::string::npos) << result.out;
}

// An executable whose path is longer than the system can report: the launch
// stops with the cause and runs nothing relative to where it stands.
TEST_F(HostileInput, UnknownOwnPathStopsTheLaunchAndRunsNothingNearby) {
  const fs::path marker = temp.path() / "relative-java_home-ran";
  const std::string locator = "#!/bin/sh\ntouch '" + marker.string() + "'\n";
  for (const fs::path& folder : {home(), temp.path() / "deep"}) {
    fs::create_directories(folder);
    std::ofstream(folder / "java_home") << locator;
    fs::permissions(folder / "java_home", fs::perms::owner_all);
  }
  // Each folder name is allowed, but the whole path exceeds PATH_MAX.
  const std::string part(200, 'd');
  RunOptions options = within(30);
  options.workingDirectory = temp.path() / "deep";
  options.env["HOME"] = home().string();
  options.arguments = {"-c", "for i in $(seq 24); do mkdir " + part + " && cd -P " + part +
                                 " || exit 99; done\n"
                                 "mkdir -p App.app/Contents/MacOS\n"
                                 "cp '" +
                                 launcherBinary().string() +
                                 "' App.app/Contents/MacOS/launcher || exit 98\n"
                                 "exec ./App.app/Contents/MacOS/launcher --verbose\n"};
  const auto result = run("/bin/sh", options);
  // std::filesystem cannot remove a tree this deep; rm walks it relatively.
  RunOptions removal;
  removal.arguments = {"-rf", (temp.path() / "deep" / part).string()};
  run("/bin/rm", removal);

  EXPECT_EQ(result.status, 1) << result.err;
  // An instrumented launcher's runtime notes first that it cannot name the
  // program either.
  std::string reason = result.err;
  if (reason.starts_with("==")) reason.erase(0, reason.find('\n') + 1);
  EXPECT_EQ(reason, "The application cannot locate its own executable (/proc/self/exe: File name too long).\n");
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(fs::exists(marker));
}

// Texts of a strings table are data: a format in one cannot ask for an
// unbounded field.
struct FormatCase {
  const char* name;
  const char* text;
  std::string alert;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class LocalizedFormats : public HostileInput, public testing::WithParamInterface<FormatCase> {};

TEST_P(LocalizedFormats, FieldSizesAreBounded) {
  bundle.set("JVMVersion", PlistValue::str("1.8")).writeInfo();
  bundle.writeFile("Contents/Resources/en.lproj/Localizable.strings",
                   std::string("\"JRExLoadFullError\" = \"") + GetParam().text + "\";\n");
  useJavaHomeScript("", "Unable");
  const auto result = launch({}, within(30));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, GetParam().alert + "\n");
}

INSTANTIATE_TEST_SUITE_P(Table, LocalizedFormats,
                         testing::Values(FormatCase{"HugeWidth", "%2147483647d", std::string(255, ' ') + "8"},
                                         FormatCase{"WidthBeyondAnyInteger", "Java %99999999999999999999999d",
                                                    "Java " + std::string(255, ' ') + "8"},
                                         FormatCase{"HugePrecision", "%.2147483647d", std::string(255, '0') + "8"}),
                         [](const auto& p) { return p.param.name; });

// A FIFO in place of a file the launcher reads: never waited on; a library
// candidate is passed over, the other files count as unreadable.
struct FifoCase {
  const char* name;
  std::string fifo;  // {B} the bundle, {H} the home folder
  std::vector<std::pair<std::string, PlistValue>> keys;
  int status;
  std::string errEnd;
  std::string outPart;
};
void PrintTo(const FifoCase& c, std::ostream* os) { *os << c.name; }

class SpecialFiles : public HostileInput, public testing::WithParamInterface<FifoCase> {};

TEST_P(SpecialFiles, AreNeverWaitedOn) {
  useStubRuntime();
  for (const auto& [key, value] : GetParam().keys) bundle.set(key, value);
  std::string fifo = GetParam().fifo;
  fifo.replace(0, 3, (fifo.starts_with("{B}") ? bundle.path() : home()).string());
  if (!fifo.ends_with("Info.plist")) bundle.writeInfo();
  makeFifo(fifo);

  const auto result = launch({"--verbose"}, within(20));
  EXPECT_EQ(result.status, GetParam().status) << result.err;
  EXPECT_TRUE(result.err.ends_with(GetParam().errEnd)) << result.err;
  EXPECT_NE(result.out.find(GetParam().outPart), std::string::npos) << result.out;
  EXPECT_TRUE(fs::is_empty(temp.path() / "tmp")) << "a failed copy leaves no file behind";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpecialFiles,
    testing::Values(
        FifoCase{"InfoPlist", "{B}/Contents/Info.plist", {}, 1, "/Contents/Info.plist: not a regular file\n", ""},
        FifoCase{"StringsTable",
                 "{B}/Contents/Resources/en.lproj/Localizable.strings",
                 {{"JVMRuntime", PlistValue::str("missing")}},
                 1,
                 "JRELoadError\n",
                 ""},
        FifoCase{"RuntimeLibrary",
                 "{B}/Contents/PlugIns/rt/Contents/Home/lib/jli/libjli.so",
                 {},
                 0,
                 "",
                 "/Contents/PlugIns/rt/Contents/Home/lib/libjli.so)\n"},
        FifoCase{"JavaPreferences",
                 "{H}/.java/.userPrefs/alpha/beta/Gamma/JVMOptions/prefs.xml",
                 {{"CFBundleIdentifier", PlistValue::str("alpha.beta.Gamma")},
                  {"JVMDefaultOptions", PlistValue::dict({{"a", PlistValue::str("-Da=bundle")}})}},
                 0,
                 "",
                 "DefaultOption: -Da=bundle\n"},
        FifoCase{"UserDefaults",
                 test_support::isFlavour("gnustep") ? "{H}/GNUstep/Defaults/alpha.beta.Gamma.plist"
                                                    : "{H}/.config/alpha.beta.Gamma.plist",
                 {{"CFBundleIdentifier", PlistValue::str("alpha.beta.Gamma")},
                  {"JVMDefaultOptions", PlistValue::dict({{"a", PlistValue::str("-Da=bundle")}})}},
                 0,
                 "",
                 "DefaultOption: -Da=bundle\n"},
        FifoCase{"JnlpFile",
                 "{B}/app.jnlp",
                 {{"JVMJNLPLauncher", PlistValue::str("app.jnlp")}},
                 1,
                 "File copy error\n",
                 ""}),
    [](const auto& p) { return p.param.name; });

// A runtime library that the loader would map but cannot: a load failure
// with the usual alert, never a crash inside the loader.
struct DamageCase {
  const char* name;
  std::function<void(std::string&)> damage;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedRuntime : public HostileInput, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedRuntime, IsALoadFailure) {
  std::string library = readFile(stubJliLibrary());
  GetParam().damage(library);
  bundle.set("JVMRuntime", PlistValue::str("rt")).writeInfo();
  bundle.writeFile("Contents/PlugIns/rt/Contents/Home/lib/libjli.so", library);
  const auto result = launch({}, within(20));
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(result.err, "JRELoadError\n");
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedRuntime,
                         testing::Values(DamageCase{"Truncated", [](std::string& b) { b.resize(b.size() / 2); }},
                                         DamageCase{"HeaderOnly", [](std::string& b) { b.resize(64); }},
                                         DamageCase{"Empty", [](std::string& b) { b.clear(); }},
                                         DamageCase{"NotAnElfFile",
                                                    [](std::string& b) { b = "#!/bin/sh\necho not a library\n"; }},
                                         DamageCase{"ThirtyTwoBit", [](std::string& b) { b[4] = 1; }},
                                         DamageCase{"OtherMachine",
                                                    [](std::string& b) {
                                                      b[18] = static_cast<char>(183);
                                                      b[19] = 0;
                                                    }}),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace e2e
