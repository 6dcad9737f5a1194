/*
 * Checks the conversions between UTF-8 and UTF-16 with one table for each direction. A row holds a
 * text, the rule for faults and the result: refuse gives no value at all, replace puts U+FFFD for
 * what is faulty, and stop keeps what came before the first fault. A last test sees the
 * replacement through javaPreferencesFolderName.
 */
#include "text/utf_conversion.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/java_preferences.hpp"

namespace {

using platform::detail::OnFault;

struct FromUtf8Case {
  const char* what;
  std::string text;
  OnFault onFault;
  // No value means the text was refused, which differs from an empty result: the empty text
  // converts to an empty string.
  std::optional<std::u16string> expected;
};

// GoogleTest finds this by the argument's namespace and shows the row's name in a failure.
void PrintTo(const FromUtf8Case& c, std::ostream* out) { *out << c.what; }

class FromUtf8 : public ::testing::TestWithParam<FromUtf8Case> {};

TEST_P(FromUtf8, ConvertsAsTheFaultRuleSays) {
  EXPECT_EQ(platform::detail::utf8ToUtf16(GetParam().text, GetParam().onFault), GetParam().expected);
  // The check must agree with a refusing conversion on each row, whatever rule the row itself
  // names, so the replace and stop rows test it too.
  EXPECT_EQ(platform::detail::isWellFormedUtf8(GetParam().text),
            platform::detail::utf8ToUtf16(GetParam().text, OnFault::refuse).has_value());
}

// The refused sequences sit at the edges of UTF-8: C0 AF would spell U+002F in two bytes, ED A0 80
// is the surrogate D800, and F4 90 80 80 is 110000, one past the highest code point. Replacement
// goes by byte: E2 82, cut short by b, gives two U+FFFD and not one. That literal is in two pieces
// because b is a hexadecimal digit and would otherwise join the \x82 escape.
INSTANTIATE_TEST_SUITE_P(
    Rows, FromUtf8,
    ::testing::Values(FromUtf8Case{"empty", "", OnFault::refuse, u""},
                      FromUtf8Case{"one to four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", OnFault::refuse,
                                   u"a\u00E9\u20AC\U0001D11E"},
                      FromUtf8Case{"highest code point", "\xF4\x8F\xBF\xBF", OnFault::refuse, u"\U0010FFFF"},
                      FromUtf8Case{"refuse: stray continuation", "a\x80", OnFault::refuse, std::nullopt},
                      FromUtf8Case{"refuse: overlong", "\xC0\xAF", OnFault::refuse, std::nullopt},
                      FromUtf8Case{"refuse: encoded surrogate", "\xED\xA0\x80", OnFault::refuse, std::nullopt},
                      FromUtf8Case{"refuse: above U+10FFFF", "\xF4\x90\x80\x80", OnFault::refuse, std::nullopt},
                      FromUtf8Case{"refuse: cut short", "\xE2\x82", OnFault::refuse, std::nullopt},
                      FromUtf8Case{"replace: each faulty byte",
                                   "a\xE2\x82"
                                   "b\xFF",
                                   OnFault::replace, u"a\uFFFD\uFFFDb\uFFFD"},
                      FromUtf8Case{"replace: overlong", "\xC0\xAF", OnFault::replace, u"\uFFFD\uFFFD"},
                      FromUtf8Case{"replace: nothing faulty", "x\xC3\xA9", OnFault::replace, u"x\u00E9"},
                      FromUtf8Case{"stop: before the fault", "ab\x80z", OnFault::stop, u"ab"},
                      FromUtf8Case{"stop: at a cut sequence", "a\xF0\x9D\x84", OnFault::stop, u"a"}));

struct FromUtf16Case {
  const char* what;
  std::u16string text;
  OnFault onFault;
  std::optional<std::string> expected;
};

void PrintTo(const FromUtf16Case& c, std::ostream* out) { *out << c.what; }

class FromUtf16 : public ::testing::TestWithParam<FromUtf16Case> {};

TEST_P(FromUtf16, ConvertsAsTheFaultRuleSays) {
  EXPECT_EQ(platform::detail::utf16ToUtf8(GetParam().text, GetParam().onFault), GetParam().expected);
}

// U+1D11E is the pair D834 DD1E, and the faulty rows use its halves alone. In the replace row they
// stand in the wrong order, low before high, so they form no pair and each becomes EF BF BD, the
// UTF-8 of U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Rows, FromUtf16,
    ::testing::Values(FromUtf16Case{"empty", u"", OnFault::refuse, ""},
                      FromUtf16Case{"pairs and single units", u"a\u00E9\u20AC\U0001D11E", OnFault::refuse,
                                    "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"},
                      FromUtf16Case{"refuse: lone high surrogate", u"a\xD834z", OnFault::refuse, std::nullopt},
                      FromUtf16Case{"refuse: lone low surrogate", u"\xDD1E", OnFault::refuse, std::nullopt},
                      FromUtf16Case{"replace: each lone surrogate", u"a\xDD1E\xD834z", OnFault::replace,
                                    "a\xEF\xBF\xBD\xEF\xBF\xBDz"},
                      FromUtf16Case{"stop: before a lone high surrogate", u"ab\xD834x", OnFault::stop, "ab"},
                      FromUtf16Case{"stop: at a final high surrogate", u"ab\xD834", OnFault::stop, "ab"},
                      FromUtf16Case{"stop: before a lone low surrogate", u"a\xDC00\U0001D11E", OnFault::stop, "a"}));

// The preferences folder name shows the replacement rule through its caller:
// "\xFF" is one U+FFFD, whose UTF-16 bytes FF FD give "_" and "??0=".
TEST(JavaPreferencesFolderName, ReplacesEachFaultyByte) {
  EXPECT_EQ(platform::javaPreferencesFolderName("Plain"), "Plain");
  // The bits of FF FD in groups of six are 63, 63 and 52, the last filled up with zeros; they are
  // written ?, ? and 0, and = pads the group to four.
  EXPECT_EQ(platform::javaPreferencesFolderName("\xFF"), "_??0=");
}

}  // namespace
