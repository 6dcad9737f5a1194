#include <gtest/gtest.h>

#include "launcher_fixture.hpp"

namespace e2e {
namespace {

// Each Info.plist key the launcher reads, holding a value of another type,
// in a bundle whose runtime is the recording stub, from XML and from binary.
class WrongTypeTest : public LauncherTest {
 protected:
  WrongTypeTest() {
    bundle.set("JVMRuntime", PlistValue::str("rt"));
    bundle.addStubRuntime("rt", "Contents/Home/lib");
  }

  RunResult launchRecorded(bool binary) {
    bundle.writeInfo(binary);
    fs::remove(record());
    RunOptions options;
    options.env["STUB_JLI_RECORD"] = record().string();
    return launch({}, options);
  }

  [[nodiscard]] fs::path record() const { return temp.path() / "jli.record"; }
};

struct ErrorCase {
  const char* name;
  std::string key;
  PlistValue value;
  std::string expected;                                     // the type the message names
  std::vector<std::pair<std::string, PlistValue>> context;  // keys that make the launch read it
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class WrongTypeIsAnError : public WrongTypeTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(WrongTypeIsAnError, ErrorNamesKeyAndTypeAndRuntimeIsNotEntered) {
  for (const auto& [key, value] : GetParam().context) bundle.set(key, value);
  bundle.set(GetParam().key, GetParam().value);
  for (const bool binary : {false, true}) {
    const auto result = launchRecorded(binary);
    EXPECT_EQ(result.status, 1) << (binary ? "binary" : "XML");
    EXPECT_EQ(result.err, "The value of \"" + GetParam().key + "\" in " +
                              (bundle.path() / "Contents/Info.plist").string() + " must be " + GetParam().expected +
                              ".\n")
        << (binary ? "binary" : "XML");
    EXPECT_FALSE(fs::exists(record())) << (binary ? "binary" : "XML");
  }
}

const auto kString = PlistValue::str("text");
const auto kInteger = PlistValue::integer(1);
const auto kTrue = PlistValue::boolean(true);
const auto kStrings = PlistValue::stringArray({"a"});
const auto kStringDictionary = PlistValue::dict({{"a", PlistValue::str("b")}});

INSTANTIATE_TEST_SUITE_P(
    Table, WrongTypeIsAnError,
    testing::Values(
        ErrorCase{"CFBundleNameInteger", "CFBundleName", kInteger, "a string", {}},
        ErrorCase{"WorkingDirectoryArray", "WorkingDirectory", kStrings, "a string", {}},
        ErrorCase{"JVMRuntimeDictionary", "JVMRuntime", kStringDictionary, "a string", {}},
        ErrorCase{"JVMVersionInteger", "JVMVersion", kInteger, "a string", {}},
        ErrorCase{"JREPreferredString", "JREPreferred", PlistValue::str("YES"), "a boolean", {}},
        ErrorCase{"JDKPreferredInteger", "JDKPreferred", kInteger, "a boolean", {}},
        // Its presence turns JNLP mode on; the mode then needs the name.
        ErrorCase{"JVMJNLPLauncherBoolean", "JVMJNLPLauncher", kTrue, "a string", {}},
        ErrorCase{"JVMMainClassNameArray", "JVMMainClassName", kStrings, "a string", {}},
        ErrorCase{"JVMJARLauncherBoolean", "JVMJARLauncher", kTrue, "a string", {}},
        ErrorCase{"JVMClassPathString", "JVMClassPath", kString, "an array of strings", {}},
        ErrorCase{"JVMClassPathWithInteger",
                  "JVMClassPath",
                  PlistValue::array({kString, kInteger}),
                  "an array of strings",
                  {}},
        ErrorCase{"JVMOptionsString", "JVMOptions", kString, "an array of strings", {}},
        ErrorCase{"JVMOptionsWithDictionary",
                  "JVMOptions",
                  PlistValue::array({kString, kStringDictionary}),
                  "an array of strings",
                  {}},
        ErrorCase{"JVMDefaultOptionsArray", "JVMDefaultOptions", kStrings, "a dictionary of strings", {}},
        ErrorCase{"JVMDefaultOptionsWithBoolean",
                  "JVMDefaultOptions",
                  PlistValue::dict({{"heap", PlistValue::str("-Xmx1g")}, {"flag", kTrue}}),
                  "a dictionary of strings",
                  {}},
        ErrorCase{"JVMArgumentsDictionary", "JVMArguments", kStringDictionary, "an array of strings", {}},
        ErrorCase{
            "JVMArgumentsWithBoolean", "JVMArguments", PlistValue::array({kString, kTrue}), "an array of strings", {}},
        ErrorCase{"IgnorePSNString", "IgnorePSN", PlistValue::str("YES"), "a boolean", {}}),
    [](const auto& p) { return p.param.name; });

// Keys that shape the bundle's identity and messages rather than the launch:
// a value of another type reads as no value.
struct AbsentCase {
  const char* name;
  std::string key;
  PlistValue value;
  std::vector<std::pair<std::string, PlistValue>> context;  // keys that make the launch read it
  std::vector<std::string> removed;                         // likewise
  int status;
};
void PrintTo(const AbsentCase& c, std::ostream* os) { *os << c.name; }

class WrongTypeReadsAsAbsent : public WrongTypeTest, public testing::WithParamInterface<AbsentCase> {};

TEST_P(WrongTypeReadsAsAbsent, LaunchesAsWithoutTheKey) {
  for (const auto& [key, value] : GetParam().context) bundle.set(key, value);
  for (const auto& key : GetParam().removed) bundle.remove(key);
  for (const bool binary : {false, true}) {
    bundle.remove(GetParam().key);
    const auto without = launchRecorded(binary);
    const auto withoutCalls = fs::exists(record()) ? readStubCalls(record()) : std::vector<StubCall>{};
    bundle.set(GetParam().key, GetParam().value);
    const auto with = launchRecorded(binary);
    const auto withCalls = fs::exists(record()) ? readStubCalls(record()) : std::vector<StubCall>{};

    EXPECT_EQ(with.status, GetParam().status) << (binary ? "binary" : "XML") << ": " << with.err;
    EXPECT_EQ(with.status, without.status);
    EXPECT_EQ(with.err, without.err);
    ASSERT_EQ(withCalls.size(), GetParam().status == 0 ? 1U : 0U) << (binary ? "binary" : "XML");
    ASSERT_EQ(withoutCalls.size(), withCalls.size());
    if (!withCalls.empty()) {
      EXPECT_EQ(withCalls[0].argv, withoutCalls[0].argv);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WrongTypeReadsAsAbsent,
    testing::Values(
        // Read for the user's overrides of the default options and for the
        // appearance: without an identifier there are no overrides.
        AbsentCase{"CFBundleIdentifierInteger",
                   "CFBundleIdentifier",
                   kInteger,
                   {{"JVMDefaultOptions", PlistValue::dict({{"heap", PlistValue::str("-Xmx1g")}})}},
                   {},
                   0},
        // Read only to localize the launch error that a missing main class
        // raises; that error still comes, in the default language.
        AbsentCase{
            "CFBundleDevelopmentRegionArray", "CFBundleDevelopmentRegion", kStrings, {}, {"JVMMainClassName"}, 1}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace e2e
