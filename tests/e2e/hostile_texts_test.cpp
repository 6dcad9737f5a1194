/*
 * Feeds the launcher malformed or hostile text from two sources, a UTF-16 strings table in the
 * bundle and a preferences XML in the user's home, and checks what comes out. The strings tests
 * force a failed launch and read the alert on standard error; the entity tests need a successful
 * one and search the recorded launch vector.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "hostile_case_fixture.hpp"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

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
  // The byte order mark comes first, then two bytes for a unit: 0xD83D is written as D8 3D in
  // big-endian order and as 3D D8 in little-endian order.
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
  // The second round overwrites the table of the first, so both byte orders must give the same
  // alert from the same bundle.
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
  // One replacement is enough, as a doctype in the table holds the placeholder at most once;
  // BillionLaughs has none.
  if (const auto at = doctype.find("{M}"); at != std::string::npos) doctype.replace(at, 3, marker.string());
  // The bundle must have default options, or the user's preferences are ignored and the entity
  // would never be looked at. The identifier's dots become the folder levels of the preferences
  // path.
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
  // Searches the whole vector, so the file's content is found even if it ended up in some other
  // option.
  for (const auto& entry : argv) EXPECT_EQ(entry.find("MARKER"), std::string::npos) << entry;
}

std::string billionLaughs() {
  std::string doctype = "<!DOCTYPE map [\n<!ENTITY l0 \"lol\">\n";
  for (int i = 1; i <= 9; ++i) {
    doctype += "<!ENTITY l" + std::to_string(i) + " \"";
    // Ten references to the level below make l1 ten copies of "lol" and l9 a billion, about 3 GB
    // of text if expanded. The time limit in the test would expose even a partial expansion.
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

}  // namespace
}  // namespace e2e
