/*
 * Checks how platform strings hold, copy out, share and normalize UTF-16 text, counting in 16-bit
 * units rather than characters. Text goes in as units, becomes a string object, and comes back
 * through copyOut or getCharacters for comparison. Further tests read reference counts and object
 * addresses to tell a shared string from a new one. The tests share no state.
 */
#include "platform/string.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/autorelease_pool.hpp"
#include "platform/exception.hpp"

namespace {

using platform::OwnedString;
using platform::StringRange;

// The buffer starts as question marks, which no test text contains, so a unit that getCharacters
// leaves unwritten shows up as a mismatch.
std::u16string copyOut(const NSString* string) {
  std::u16string units(platform::length(string), u'?');
  platform::getCharacters(string, units.data(), {0, units.size()});
  return units;
}

// what is both the printed value and the test's name, so it must be unique within its suite and
// hold only letters, digits or underscores.
struct TextCase {
  const char* what;
  std::u16string text;
};

void PrintTo(const TextCase& textCase, std::ostream* out) { *out << textCase.what; }

class StringText : public testing::TestWithParam<TextCase> {};

TEST_P(StringText, KeepsEveryUnitAndCountsUnits) {
  const std::u16string& text = GetParam().text;
  const platform::AutoreleasePool pool;
  NSString* string = platform::stringWithCharacters(text.data(), text.size());
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(platform::length(string), text.size());
  EXPECT_EQ(copyOut(string), text);
}

// The embedded NUL needs the explicit length 3, as a bare literal would end at the NUL. The last
// two surrogates stand low before high, so they form no pair even side by side.
INSTANTIATE_TEST_SUITE_P(Texts, StringText,
                         testing::Values(TextCase{"empty", u""}, TextCase{"ascii", u"/tmp/report.txt"},
                                         TextCase{"bmp", u"Gr\u00FC\u00DFe \u20AC \u4E2D"},
                                         TextCase{"nonBmp", u"\U0001F600 \U0001D11E"},
                                         TextCase{"embeddedNul", std::u16string(u"a\0b", 3)},
                                         TextCase{"unpairedSurrogates", u"\xD800 x \xDC00 \xDC00\xD800"}),
                         [](const testing::TestParamInfo<TextCase>& param) { return std::string(param.param.what); });

// U+1F600 is stored as the surrogate pair D83D DE00.
TEST(String, NonBmpCharacterIsTwoUnits) {
  EXPECT_EQ(platform::length(OwnedString::withCharacters(u"\U0001F600").get()), 2U);
}

TEST(String, GetCharactersCopiesExactlyTheRange) {
  const OwnedString string = OwnedString::withCharacters(u"abcdef");
  std::u16string buffer(6, u'-');
  platform::getCharacters(string.get(), buffer.data(), {2, 3});
  EXPECT_EQ(buffer, u"cde---");
  // An empty range that starts exactly at the end is valid and writes nothing.
  platform::getCharacters(string.get(), buffer.data(), {6, 0});
  EXPECT_EQ(buffer, u"cde---");
}

TEST(String, RangePastTheEndRaisesRangeException) {
  const OwnedString string = OwnedString::withCharacters(u"abc");
  std::u16string buffer(8, u'-');
  // With three units, {0, 4} ends too late and {4, 0} starts too late although it is empty. In the
  // last range, 1 plus the largest size wraps to 0, so a check on the plain sum would let it
  // through.
  for (const StringRange range : {StringRange{0, 4}, StringRange{4, 0}, StringRange{1, static_cast<std::size_t>(-1)}}) {
    try {
      platform::getCharacters(string.get(), buffer.data(), range);
      ADD_FAILURE() << "no exception for {" << range.location << ", " << range.length << "}";
    } catch (const platform::Exception& error) {
      EXPECT_EQ(error.name(), "NSRangeException");
    }
  }
  // A range that raises must not have copied even its valid part.
  EXPECT_EQ(buffer, u"--------");
}

TEST(String, ReferencesCountUpAndDown) {
  OwnedString first = OwnedString::withCharacters(u"x");
  EXPECT_EQ(platform::retainCount(first.get()), 1U);
  {
    const OwnedString second = first;
    EXPECT_EQ(platform::retainCount(first.get()), 2U);
    // The move hands over first's reference without adding one: second and third make two, and
    // first is left empty.
    const OwnedString third = std::move(first);
    EXPECT_EQ(platform::retainCount(third.get()), 2U);
    EXPECT_FALSE(first);
  }
}

struct NormalizationCase {
  const char* what;
  std::u16string text;
  std::u16string composed;
};

void PrintTo(const NormalizationCase& normalizationCase, std::ostream* out) { *out << normalizationCase.what; }

class Precomposed : public testing::TestWithParam<NormalizationCase> {};

TEST_P(Precomposed, GivesNormalizationFormC) {
  const OwnedString string = OwnedString::withCharacters(GetParam().text);
  const OwnedString composed = platform::precomposedStringWithCanonicalMapping(string.get());
  EXPECT_EQ(copyOut(composed.get()), GetParam().composed);
  EXPECT_EQ(copyOut(string.get()), GetParam().text) << "the original string changed";
}

// In reorderedMarks, U+0328 has the lower combining class and sorts before U+0301, so it joins the
// a as U+0105 and the acute stays separate. The exclusion turns one character of two units into
// two characters of four.
INSTANTIATE_TEST_SUITE_P(
    Texts, Precomposed,
    testing::Values(NormalizationCase{"acuteAccent", u"/Users/me/Cafe\u0301/re\u0301sume\u0301.txt",
                                      u"/Users/me/Caf\u00E9/r\u00E9sum\u00E9.txt"},
                    NormalizationCase{"markAfterTheLastFullWord", u"abcde\u0301", u"abcd\u00E9"},
                    NormalizationCase{"hangulJamo", u"\u1100\u1161\u11A8", u"\uAC01"},
                    NormalizationCase{"reorderedMarks", u"a\u0301\u0328", u"\u0105\u0301"},
                    // A composition exclusion: the composed form is longer than the text.
                    NormalizationCase{"exclusionGrows", u"\U0001D15E", u"\U0001D157\U0001D165"},
                    NormalizationCase{"nulAndSurrogatesKept", std::u16string(u"e\u0301\0\xD800", 4),
                                      std::u16string(u"\u00E9\0\xD800", 3)}),
    [](const testing::TestParamInfo<NormalizationCase>& param) { return std::string(param.param.what); });

// Text already in form C is returned as it stands, including x with an acute, which has no single
// composed character.
TEST(Precomposed, ComposedTextIsTheSameObject) {
  for (const std::u16string& text : {std::u16string(u""), std::u16string(u"/tmp/caf\u00E9"), std::u16string(u"x\u0301"),
                                     std::u16string(u"\u0100\u0200\u02FF"), std::u16string(u"\xDC00\xD800")}) {
    const OwnedString string = OwnedString::withCharacters(text);
    const OwnedString composed = platform::precomposedStringWithCanonicalMapping(string.get());
    EXPECT_EQ(composed.get(), string.get());
    // Foundation may give every empty text one shared object, whose count
    // never moves.
    if (!text.empty()) {
      // string and composed each hold one reference to the same object.
      EXPECT_EQ(platform::retainCount(string.get()), 2U);
    }
  }
}

}  // namespace
