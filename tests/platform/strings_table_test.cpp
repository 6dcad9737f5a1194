/*
 * Gives byte strings to parseStringsTable and locale settings to preferredLocalizations, and
 * compares the whole result with what is expected. The parser's cases share one test body and come
 * in three groups: well-formed text, damaged text, which keeps the entries before the damage, and
 * property lists. The locale cases run in a loop inside one test, with a fixture that restores the
 * environment.
 */
#include "platform/strings_table.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/saved_environment.hpp"

namespace {

using namespace std::string_literals;
using platform::parseStringsTable;
using platform::preferredLocalizations;
using Table = std::map<std::string, std::string>;
using test_support::SavedEnvironment;

// Puts the byte order mark first and then writes the units one by one. A character beyond U+FFFF
// is already two units in the u16string, so it needs no care here. For example, U+20AC becomes the
// bytes 20 AC in big-endian order and AC 20 in little-endian order.
std::string utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const auto high = static_cast<char>(unit >> 8U);
    const auto low = static_cast<char>(unit & 0xFFU);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// The input is a std::string because it may hold NUL bytes; a literal with one inside needs the s
// suffix, or it would be cut there.
struct ParseCase {
  const char* what;
  std::string bytes;
  Table expected;
};

// The suites below pass no name generator, so their tests are numbered and the descriptions may
// contain spaces. This prints the description with the parameter.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.what; }

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, GivesTheEntries) { EXPECT_EQ(parseStringsTable(GetParam().bytes), GetParam().expected); }

// Escapes give code points, which come out as UTF-8. The pair D834 DD1E is 0x10000 + (0x34 << 10)
// + 0x11E = U+1D11E, four bytes long. Octal 351 is 0xE9, U+00E9, and so the two bytes C3 A9, while
// \0 before the C adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Text, ParseTest,
    ::testing::Values(
        ParseCase{"plain entries",
                  "\"JRELoadError\" = \"No Java\";\n\"Other\"=\"x\";",
                  {{"JRELoadError", "No Java"}, {"Other", "x"}}},
        ParseCase{"empty value and empty text", "\"A\" = \"\";", {{"A", ""}}}, ParseCase{"nothing at all", "", {}},
        ParseCase{"comments everywhere",
                  "/* header\n \"No\" = \"no\"; */\n\"A\" /* c */ = // line \"B\" = \"b\";\n \"a\" ; // end\n"
                  "// \"C\" = \"c\";\n\"D\" = \"d/*not a comment*/\";",
                  {{"A", "a"}, {"D", "d/*not a comment*/"}}},
        ParseCase{"simple escapes", R"("k\"q" = "a\"b\\c\nd\te\rf";)", {{"k\"q", "a\"b\\c\nd\te\rf"}}},
        ParseCase{"unicode escapes", R"("e" = "caf\U00e9 \u00E9";)", {{"e", "caf\xC3\xA9 \xC3\xA9"}}},
        ParseCase{"surrogate pair escape", R"("g" = "\UD834\UDD1E";)", {{"g", "\xF0\x9D\x84\x9E"}}},
        ParseCase{"octal escapes, NUL dropped", R"("o" = "\101\102\0C\351";)", {{"o", "ABC\xC3\xA9"}}},
        ParseCase{"unquoted words",
                  "Key_1 = value.2;\npath = /usr/lib:x$y-z;",
                  {{"Key_1", "value.2"}, {"path", "/usr/lib:x$y-z"}}},
        ParseCase{"key alone means itself", "\"Same\";\nBare;", {{"Same", "Same"}, {"Bare", "Bare"}}},
        ParseCase{"later entry wins", "\"A\" = \"1\"; \"A\" = \"2\";", {{"A", "2"}}},
        ParseCase{"raw UTF-8 and line breaks", "\"\xC3\xBC\" = \"line\none\";", {{"\xC3\xBC", "line\none"}}},
        ParseCase{"UTF-8 with BOM", "\xEF\xBB\xBF\"A\" = \"a\";", {{"A", "a"}}},
        ParseCase{
            "UTF-16 LE with BOM", utf16(u"\"A\" = \"\u00e9\U0001D11E\";", false), {{"A", "\xC3\xA9\xF0\x9D\x84\x9E"}}},
        ParseCase{"UTF-16 BE with BOM", utf16(u"/* c */ \"A\" = \"\u20AC\";", true), {{"A", "\xE2\x82\xAC"}}}));

// Parsing stops at the first damage and does not pick up again: in "missing value" the intact
// entry "C" is lost together with "B". A single byte left over at the end of UTF-16 text costs no
// entry.
INSTANTIATE_TEST_SUITE_P(
    Damaged, ParseTest,
    ::testing::Values(
        ParseCase{"missing semicolon", "\"A\" = \"a\";\n\"B\" = \"b\"\n\"C\" = \"c\";", {{"A", "a"}}},
        ParseCase{"unterminated string", "\"A\" = \"a\";\n\"B\" = \"b", {{"A", "a"}}},
        ParseCase{"unterminated comment", "\"A\" = \"a\"; /* \"B\" = \"b\";", {{"A", "a"}}},
        ParseCase{"stray character", "\"A\" = \"a\"; # \"B\" = \"b\";", {{"A", "a"}}},
        ParseCase{"missing value", "\"A\" = \"a\"; \"B\" = ; \"C\" = \"c\";", {{"A", "a"}}},
        ParseCase{"short unicode escape", R"("A" = "a"; "B" = "\U12"; "C" = "c";)", {{"A", "a"}}},
        ParseCase{"lone high surrogate", R"("A" = "a"; "B" = "\UD834x"; "C" = "c";)", {{"A", "a"}}},
        ParseCase{"lone low surrogate", R"("A" = "a"; "B" = "\UDD1E"; "C" = "c";)", {{"A", "a"}}},
        ParseCase{"backslash at the end", "\"A\" = \"a\"; \"B\" = \"\\", {{"A", "a"}}},
        ParseCase{"UTF-16 odd byte", utf16(u"\"A\" = \"a\"; \"B\" = \"b\";", false) + "\x01", {{"A", "a"}, {"B", "b"}}},
        ParseCase{"UTF-16 broken surrogate", utf16(u"\"A\" = \"a\"; \"B\" = \"\xD834x\";", false), {{"A", "a"}}},
        ParseCase{"binary garbage", "\"A\" = \"a\";\x01\x02\xFF\x00 \"B\" = \"b\";"s, {{"A", "a"}}}));

// Only string values become entries, so the integer under "N" is left out, and &amp; is decoded. A
// property list that breaks off gives an empty table.
INSTANTIATE_TEST_SUITE_P(
    Plist, ParseTest,
    ::testing::Values(
        ParseCase{"XML dictionary, strings only",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>A</key><string>a</string><key>N</key><integer>1</integer>"
                  "<key>B</key><string>b &amp; c</string></dict></plist>",
                  {{"A", "a"}, {"B", "b & c"}}},
        ParseCase{"plist element first", "<plist><dict><key>A</key><string>a</string></dict></plist>", {{"A", "a"}}},
        ParseCase{"broken XML", "<?xml version=\"1.0\"?><plist><dict><key>A</key>", {}},
        ParseCase{"binary garbage", "bplist00\x01\x02\x03"s, {}}));

// Puts the locale variables that the cases set back as they were.
class LocaleEnvironment : public ::testing::Test {
 protected:
  SavedEnvironment saved_{{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}};
};

TEST_F(LocaleEnvironment, OrderOfLocalizations) {
  struct Case {
    // An empty optional is a variable that is not set, which differs from one set to an empty
    // string. The region is not a variable but the argument of preferredLocalizations.
    std::optional<std::string> language, lcAll, lcMessages, lang, region;
    std::vector<std::string> expected;
  };
  const std::optional<std::string> unset;
  // The order is LANGUAGE's list, the locale, the region, then "en" and "Base", without repeats.
  // "de_DE.UTF-8@euro" loses its encoding and modifier and gives "de_DE", then "de". The locale is
  // the first of LC_ALL, LC_MESSAGES and LANG that is not empty. "C" and "POSIX" add no language,
  // yet LC_ALL set to "C" still hides LANG's "de_DE". Names that look like paths, such as "../x",
  // are dropped.
  const std::vector<Case> cases = {
      {unset, unset, unset, unset, unset, {"en", "Base"}},
      {unset, unset, unset, "de_DE.UTF-8@euro", "English", {"de_DE", "de", "English", "en", "Base"}},
      {unset, unset, unset, "fr_FR@euro", "fr", {"fr_FR", "fr", "en", "Base"}},
      {"pt_BR:fr::de", unset, unset, "it_IT.UTF-8", "en", {"pt_BR", "pt", "fr", "de", "it_IT", "it", "en", "Base"}},
      {unset, "sv_SE.UTF-8", "nl_NL", "de_DE", unset, {"sv_SE", "sv", "en", "Base"}},
      {unset, "", "nl_NL", "de_DE", unset, {"nl_NL", "nl", "en", "Base"}},
      {unset, unset, unset, "C.UTF-8", "ja", {"ja", "en", "Base"}},
      {"POSIX:es", "C", unset, "de_DE", unset, {"es", "en", "Base"}},
      {unset, unset, unset, "en_US.UTF-8", "en", {"en_US", "en", "Base"}},
      {"../x:de", unset, unset, unset, "../../etc", {"de", "en", "Base"}},
  };
  for (const auto& c : cases) {
    // All four variables are set in each round, so that nothing from the row before carries over.
    SavedEnvironment::set("LANGUAGE", c.language);
    SavedEnvironment::set("LC_ALL", c.lcAll);
    SavedEnvironment::set("LC_MESSAGES", c.lcMessages);
    SavedEnvironment::set("LANG", c.lang);
    EXPECT_EQ(preferredLocalizations(c.region), c.expected)
        << "LANGUAGE=" << c.language.value_or("-") << " LC_ALL=" << c.lcAll.value_or("-")
        << " LANG=" << c.lang.value_or("-") << " region=" << c.region.value_or("-");
  }
}

}  // namespace
