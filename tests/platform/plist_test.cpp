/*
 * Checks that property lists, XML or binary, are read into typed values in file order, and that
 * unusable or hostile input is refused. Two ways in are tested: fromFile, which throws an
 * InfoPlistError naming the file, and fromBytes, which returns an empty optional. The input is XML
 * text put together here, the output of the test support's writer, or binary files assembled byte
 * by byte for graphs that refer to themselves or share objects. Refusal matters as much as
 * reading: deep nesting, cycles and shared objects must be turned away before they cost stack,
 * memory or time.
 */
#include "platform/plist.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/exception.hpp"
#include "support/plist_writer.hpp"
#include "support/temporary_folder.hpp"

namespace {

using namespace std::string_literals;
using platform::PlistDictionary;
using platform::StringPairs;
using test_support::plistBytes;
using test_support::PlistValue;

std::string xmlPlist(const std::string& body) {
  // The body goes in as it stands, without escaping, so a case can pass entities, broken tags or
  // bytes that no XML may hold.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">" +
         body + "</plist>\n";
}

// A binary property list assembled by hand: objects as given (marker bytes
// and one-byte references), one-byte offsets, object 0 at the top.
std::string handmadeBinary(const std::vector<std::string>& objects) {
  // Object 0 starts at offset 8, behind this header, and the table of offsets follows the last
  // object. With one byte per offset and for the count, the objects must end by byte 255 and
  // number at most 255. The longest list here, 41 objects, ends at 129.
  std::string data = "bplist00";
  std::vector<std::size_t> offsets;
  for (const auto& object : objects) {
    offsets.push_back(data.size());
    data += object;
  }
  const std::size_t table = data.size();
  for (const std::size_t offset : offsets) data.push_back(static_cast<char>(offset));
  std::string trailer(32, '\0');
  // Bytes 6 and 7 give the size of an offset and of a reference, bytes 8 to 15 the object count,
  // and bytes 24 to 31 where the offset table starts. Both numbers are big-endian, so a small one
  // goes in the last byte. Bytes 16 to 23, the top object's number, stay 0.
  trailer[6] = 1;
  trailer[7] = 1;
  trailer[15] = static_cast<char>(objects.size());
  trailer[31] = static_cast<char>(table);
  return data + trailer;
}

// A chain of arrays, each holding the next, with 4-byte offsets and refs.
std::string deepBinary(uint32_t depth) {
  const auto be32 = [](uint32_t value) {
    return std::string{static_cast<char>(value >> 24U), static_cast<char>(value >> 16U), static_cast<char>(value >> 8U),
                       static_cast<char>(value)};
  };
  std::string data = "bplist00";
  std::vector<uint32_t> offsets;
  // Level i lies at offset 8 + 5i: one marker and a four-byte reference to level i + 1. The empty
  // array after the loop ends the chain, so there are depth + 1 objects.
  for (uint32_t i = 0; i < depth; ++i) {
    offsets.push_back(static_cast<uint32_t>(data.size()));
    data += '\xA1' + be32(i + 1);
  }
  offsets.push_back(static_cast<uint32_t>(data.size()));
  data += '\xA0';
  const auto table = static_cast<uint32_t>(data.size());
  for (const uint32_t offset : offsets) data += be32(offset);
  std::string trailer(32, '\0');
  trailer[6] = 4;
  trailer[7] = 4;
  // The count and the table's offset are eight bytes wide, and their lower halves are enough: for
  // a depth of 1,000,000 they hold 1,000,001 and 5,000,009.
  trailer.replace(12, 4, be32(depth + 1));
  trailer.replace(28, 4, be32(table));
  return data + trailer;
}

std::string manyTrueValues(std::size_t count) {
  std::string values;
  for (std::size_t i = 0; i < count; ++i) values += "<true/>";
  return values;
}

// One fixture for the suites TypedValueTest and FromFileTest, which are other names for it; each
// test gets a scratch folder of its own.
class TempDir : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) const { return folder_.write(name, bytes); }

  test_support::TemporaryFolder folder_{"plist_test"};
  // Must stay below folder_, whose path it copies: members are initialized in the order they are
  // declared.
  std::string dir_ = folder_.path().string();
};

// Holds entries that fit the getters and near misses: YesText and Flag look like booleans but are
// strings, and one wrong item sits in Mixed and in MixedEnv. Env has Z before A, so a reader that
// sorted its keys would be noticed.
const std::string kSample = xmlPlist(
    "<dict>"
    "<key>Name</key><string>Demo</string>"
    "<key>Yes</key><true/>"
    "<key>No</key><false/>"
    "<key>YesText</key><string>YES</string>"
    "<key>Count</key><integer>3</integer>"
    "<key>Options</key><array><string>-Xmx1g</string><string>-Da=b</string></array>"
    "<key>Mixed</key><array><string>-Xss1m</string><integer>1</integer></array>"
    "<key>Env</key><dict><key>Z</key><string>last</string><key>A</key><string>first</string></dict>"
    "<key>MixedEnv</key><dict><key>Z</key><string>z</string><key>N</key><true/></dict>"
    "<key>Nested</key><dict><key>Inner</key><string>x</string><key>Flag</key><string>1</string></dict>"
    "<key>Empty</key><array/>"
    "<key>Unicode</key><string>Gr\xC3\xBC\xC3\x9F &amp; &lt;tags&gt;</string>"
    "</dict>");

using TypedValueTest = TempDir;

TEST_F(TypedValueTest, ReadsEachTypeInFileOrder) {
  const auto info = PlistDictionary::fromFile(write("Info.plist", kSample));
  EXPECT_EQ(info.string("Name"), "Demo");
  EXPECT_EQ(info.string("Unicode"), "Gr\xC3\xBC\xC3\x9F & <tags>");
  EXPECT_EQ(info.boolean("Yes"), true);
  EXPECT_EQ(info.boolean("No"), false);
  EXPECT_EQ(info.stringArray("Options"), (std::vector<std::string>{"-Xmx1g", "-Da=b"}));
  // An empty array is a value, not an absent one: the optional holds an empty vector.
  EXPECT_EQ(info.stringArray("Empty"), std::vector<std::string>{});
  EXPECT_EQ(info.stringDictionary("Env"), (StringPairs{{"Z", "last"}, {"A", "first"}}));
  EXPECT_EQ(info.dictionary("Nested")->string("Inner"), "x");
  EXPECT_EQ(info.stringEntries(),
            (StringPairs{{"Name", "Demo"}, {"YesText", "YES"}, {"Unicode", "Gr\xC3\xBC\xC3\x9F & <tags>"}}));
  EXPECT_TRUE(info.contains("Count"));
}

// The entries come in the order the file writes them, whatever the parser
// keeps them in: XML with comments and references in its keys, and the
// binary format.
TEST(FileOrderTest, BothFormatsKeepTheFileOrder) {
  // Alpha stands last although it sorts first, and its key is written with a character reference;
  // the key inside the comment must not show up among the entries.
  const auto xml = PlistDictionary::fromBytes(
      xmlPlist("<dict><!-- <key>Hidden</key> --><key>Zeta</key><string>1</string><key>A&amp;B</key><string>2</string>"
               "<key>&lt;m&gt;</key><string>3</string><key>&#x41;lpha</key><string>4</string>"
               "<key>Env</key><dict><key>Y</key><string>y</string><key>B</key><string>b</string></dict></dict>"),
      "xml");
  ASSERT_TRUE(xml);
  EXPECT_EQ(xml->stringEntries(), (StringPairs{{"Zeta", "1"}, {"A&B", "2"}, {"<m>", "3"}, {"Alpha", "4"}}));
  EXPECT_EQ(xml->stringDictionary("Env"), (StringPairs{{"Y", "y"}, {"B", "b"}}));

  const auto binary = PlistDictionary::fromBytes(
      plistBytes({{"Zeta", PlistValue::str("1")},
                  {"Env", PlistValue::dict({{"Y", PlistValue::str("y")}, {"B", PlistValue::str("b")}})},
                  {"Mid", PlistValue::str("2")},
                  {"Alpha", PlistValue::str("4")}},
                 true),
      "binary");
  ASSERT_TRUE(binary);
  EXPECT_EQ(binary->stringEntries(), (StringPairs{{"Zeta", "1"}, {"Mid", "2"}, {"Alpha", "4"}}));
  EXPECT_EQ(binary->stringDictionary("Env"), (StringPairs{{"Y", "y"}, {"B", "b"}}));
}

TEST_F(TypedValueTest, AbsentKeyGivesNothingFromEveryGetter) {
  const auto info = PlistDictionary::fromFile(write("Info.plist", kSample));
  // A different case is a different key, and so is Name with a NUL and more behind it: a lookup by
  // C string would stop at the NUL and find Name.
  for (const std::string& key : {"Missing"s, "name"s, "Name\0x"s}) {
    EXPECT_FALSE(info.contains(key)) << key;
    EXPECT_FALSE(info.string(key)) << key;
    EXPECT_FALSE(info.boolean(key)) << key;
    EXPECT_FALSE(info.stringArray(key)) << key;
    EXPECT_FALSE(info.stringDictionary(key)) << key;
    EXPECT_FALSE(info.dictionary(key)) << key;
  }
  const PlistDictionary empty;
  EXPECT_FALSE(empty.string("Name"));
  EXPECT_TRUE(empty.stringEntries().empty());
}

TEST_F(TypedValueTest, WrongTypeNamesKeyTypeAndFile) {
  const std::string path = write("Info.plist", kSample);
  const auto info = PlistDictionary::fromFile(path);
  struct Case {
    std::string key;
    std::function<void(const PlistDictionary&)> read;
    std::string expected;
  };
  // The error names the key asked for, not the way to it: Flag is read through Nested, and its
  // message still carries the file's path.
  const std::vector<Case> cases = {
      {"Yes", [](const auto& d) { (void)d.string("Yes"); }, "a string"},
      {"Count", [](const auto& d) { (void)d.string("Count"); }, "a string"},
      {"YesText", [](const auto& d) { (void)d.boolean("YesText"); }, "a boolean"},
      {"Count", [](const auto& d) { (void)d.boolean("Count"); }, "a boolean"},
      {"Name", [](const auto& d) { (void)d.stringArray("Name"); }, "an array of strings"},
      {"Mixed", [](const auto& d) { (void)d.stringArray("Mixed"); }, "an array of strings"},
      {"Options", [](const auto& d) { (void)d.stringDictionary("Options"); }, "a dictionary of strings"},
      {"MixedEnv", [](const auto& d) { (void)d.stringDictionary("MixedEnv"); }, "a dictionary of strings"},
      {"Options", [](const auto& d) { (void)d.dictionary("Options"); }, "a dictionary"},
      {"Flag", [](const auto& d) { (void)d.dictionary("Nested")->boolean("Flag"); }, "a boolean"},
  };
  for (const auto& c : cases) {
    try {
      c.read(info);
      ADD_FAILURE() << c.key << " as " << c.expected << " did not throw";
    } catch (const platform::Exception& e) {
      EXPECT_EQ(e.name(), "InfoPlistError");
      EXPECT_EQ(e.reason(), "The value of \"" + c.key + "\" in " + path + " must be " + c.expected + ".");
    }
  }
}

TEST_F(TypedValueTest, BinaryFormReadsLikeXml) {
  const std::string bytes =
      plistBytes({{"Name", PlistValue::str("Demo")},
                  {"Flag", PlistValue::boolean(true)},
                  {"Env", PlistValue::dict({{"B", PlistValue::str("2")}, {"A", PlistValue::str("1")}})}},
                 true);
  const auto info = PlistDictionary::fromFile(write("Info.plist", bytes));
  EXPECT_EQ(info.string("Name"), "Demo");
  EXPECT_EQ(info.boolean("Flag"), true);
  EXPECT_EQ(info.stringDictionary("Env"), (StringPairs{{"B", "2"}, {"A", "1"}}));
}

TEST_F(TypedValueTest, NestedDictionaryOutlivesItsParent) {
  std::optional<PlistDictionary> nested;
  {
    const auto info = PlistDictionary::fromFile(write("Info.plist", kSample));
    // nested outlives info, which is destroyed at the end of this block, so it has to keep alive
    // whatever it reads from.
    nested = info.dictionary("Nested");
  }
  EXPECT_EQ(nested->string("Inner"), "x");
}

using FromFileTest = TempDir;

TEST_F(FromFileTest, UnusableFilesNameTheFile) {
  struct Case {
    const char* what;
    std::optional<std::string> bytes;  // nothing: the file does not exist
    std::string why;
  };
  // The % stands for the file's path, put in below. The truncated binary is 18 bytes long: the
  // header, three bytes of an object and seven of filler, too few for a 32-byte trailer.
  const std::vector<Case> cases = {
      {"missing", std::nullopt, "Cannot read %: No such file or directory"},
      {"malformed XML", xmlPlist("<dict><key>A</key><string>x</dict>"), "Cannot parse %: not a valid property list"},
      {"cut-off XML", kSample.substr(0, kSample.size() / 2), "Cannot parse %: not a valid property list"},
      {"truncated binary", std::string("bplist00\xD1\x01\x02garbage", 18), "Cannot parse %: not a valid property list"},
      {"top-level array", xmlPlist("<array><string>a</string></array>"), "Cannot parse %: not a valid property list"},
      {"top-level string", xmlPlist("<string>a</string>"), "Cannot parse %: not a valid property list"},
      {"empty", "", "Cannot parse %: not a valid property list"},
      {"strings text", "\"a\" = \"b\";\n", "Cannot parse %: not a valid property list"},
      // 2^17 + 1 values: the dictionary, its key, the array and its items.
      {"XML past the value bound",
       xmlPlist("<dict><key>A</key><array>" + manyTrueValues((std::size_t{1} << 17U) - 2) + "</array></dict>"),
       "Cannot parse %: not a valid property list"},
  };
  for (const auto& c : cases) {
    const std::string path = dir_ + "/Info.plist";
    // The missing case needs no file at the path, and no case may see the bytes of the one before.
    std::filesystem::remove(path);
    if (c.bytes) write("Info.plist", *c.bytes);
    try {
      (void)PlistDictionary::fromFile(path);
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const platform::Exception& e) {
      std::string expected = c.why;
      expected.replace(expected.find('%'), 1, path);
      EXPECT_EQ(e.name(), "InfoPlistError") << c.what;
      EXPECT_EQ(e.reason(), expected) << c.what;
    }
  }
}

TEST_F(FromFileTest, DirectoryCannotBeRead) {
  try {
    (void)PlistDictionary::fromFile(dir_);
    ADD_FAILURE() << "a directory was read";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.reason(), "Cannot read " + dir_ + ": Is a directory");
  }
}

TEST_F(FromFileTest, FifoDoesNotBlock) {
  const std::string path = dir_ + "/Info.plist";
  // No writer opens this FIFO, so a blocking open would never return, and the test would hang
  // rather than fail.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  try {
    (void)PlistDictionary::fromFile(path);
    ADD_FAILURE() << "a FIFO was read";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.reason(), "Cannot read " + path + ": not a regular file");
  }
}

TEST(FromBytesTest, DeepNestingIsRefusedNotFollowed) {
  // Code that recursed once per level could run out of stack, in parsing or in freeing the result.
  std::string deepXml;
  for (int i = 0; i < 1000000; ++i) deepXml += "<array>";
  for (int i = 0; i < 1000000; ++i) deepXml += "</array>";
  EXPECT_FALSE(PlistDictionary::fromBytes(xmlPlist("<dict><key>A</key>" + deepXml + "</dict>"), "x"));
  EXPECT_FALSE(PlistDictionary::fromBytes(deepBinary(1000000), "x"));
}

// XML and binary only: the older text formats, which a Foundation parser
// also reads, are no property list of the platform's.
TEST(FromBytesTest, OlderTextFormatsAreRefused) {
  for (const std::string& text : {"{ Name = Demo; }"s, "{ \"Name\" = \"Demo\"; }"s, "\"Name\" = \"Demo\";"s}) {
    EXPECT_FALSE(PlistDictionary::fromBytes(text, "x")) << text;
  }
  EXPECT_EQ(
      PlistDictionary::fromBytes(xmlPlist("<dict><key>Name</key><string>Demo</string></dict>"), "x")->string("Name"),
      "Demo");
}

TEST(FromBytesTest, ModerateNestingIsRead) {
  // Nesting alone is no reason to refuse: a hundred levels pass in both formats, where a million
  // do not.
  std::string xml = "<dict><key>A</key><string>a</string><key>Deep</key>";
  for (int i = 0; i < 100; ++i) xml += "<array>";
  for (int i = 0; i < 100; ++i) xml += "</array>";
  EXPECT_EQ(PlistDictionary::fromBytes(xmlPlist(xml + "</dict>"), "x")->string("A"), "a");

  PlistValue deep = PlistValue::array({});
  for (int i = 0; i < 100; ++i) deep = PlistValue::array({deep});
  EXPECT_EQ(
      PlistDictionary::fromBytes(plistBytes({{"Deep", deep}, {"A", PlistValue::str("a")}}, true), "x")->string("A"),
      "a");
}

TEST(FromBytesTest, HostileBinaryGraphsAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Objects are numbered from 0. The array refers to 0, itself; the dictionary has object 1 as its
  // key and 0, itself, as its value; the third case asks for object 7 where there are two.
  const std::vector<Case> cases = {
      {"array holding itself", handmadeBinary({"\xA1\x00"s})},
      {"dictionary holding itself", handmadeBinary({"\xD1\x01\x00"s, "\x51k"s})},
      {"reference past the objects", handmadeBinary({"\xD1\x01\x07"s, "\x51k"s})},
      {"count past the data", handmadeBinary({"\xAF\x13\xFF\xFF\x01\x00"s})},
      {"bad count marker", handmadeBinary({"\xAF\x23\x01\x01"s})},
      // 40 levels of arrays that hold the next level twice: 2^40 values.
      {"shared subtrees",
       [] {
         std::vector<std::string> objects;
         for (char i = 1; i <= 40; ++i) objects.push_back(std::string{'\xA2', i, i});
         objects.emplace_back("\x09");
         return handmadeBinary(objects);
       }()},
  };
  for (const auto& c : cases) EXPECT_FALSE(PlistDictionary::fromBytes(c.bytes, "x")) << c.what;
}

// libplist copies a shared object at every reference: below a dictionary,
// 15 levels of arrays that hold the next level twice stand for 2^16 values
// in a file of about a hundred bytes, within the bound; 17 levels for 2^18,
// past it.
TEST(FromBytesTest, SharedObjectsCountAtEveryReference) {
  const auto doubling = [](char levels) {
    std::vector<std::string> objects{"\xD1\x01\x02"s, "\x51k"s};
    // The array at number i - 1 refers to number i twice: the first is object 2 and refers to 3.
    // With 15 levels the last is object 16 and refers to 17, the value added after the loop.
    for (char i = 3; i < levels + 3; ++i) objects.push_back(std::string{'\xA2', i, i});
    objects.emplace_back("\x09");
    return handmadeBinary(objects);
  };
  // Arrays and values together make 2^16 - 1, the dictionary and its key 2 more: 65,537, under the
  // bound of 131,072. With 17 levels the same sum is 262,145.
  const auto within = PlistDictionary::fromBytes(doubling(15), "x");
  ASSERT_TRUE(within);
  EXPECT_TRUE(within->contains("k"));
  EXPECT_FALSE(PlistDictionary::fromBytes(doubling(17), "x"));
}

// libplist 2.2 aborts when it reads a key or text holding a NUL byte.
TEST(FromBytesTest, TextWithNulIsRefused) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The s suffix keeps the bytes behind a NUL, which a plain literal turned into a string would
  // lose. Some literals are split after an escape because a following A or a would be read as one
  // more hex digit of it.
  const std::vector<Case> cases = {
      {"XML text", xmlPlist("<dict><key>A</key><string>a\0b</string></dict>"s)},
      {"XML key", xmlPlist("<dict><key>A\0b</key><string>a</string></dict>"s)},
      {"ASCII text", handmadeBinary({"\xD1\x01\x02"s,
                                     "\x51"
                                     "A"s,
                                     "\x53"
                                     "a\0b"s})},
      {"UTF-16 key", handmadeBinary({"\xD1\x01\x02"s,
                                     "\x62\x00"
                                     "A\0\0"s,
                                     "\x51"
                                     "a"s})},
  };
  for (const auto& c : cases) EXPECT_FALSE(PlistDictionary::fromBytes(c.bytes, "x")) << c.what;
  // The zero bytes here are the upper halves of the UTF-16 units 0041 and 00E9, not NUL
  // characters, so the check has to look at whole units. The key comes back as UTF-8, its second
  // letter in two bytes.
  EXPECT_EQ(PlistDictionary::fromBytes(handmadeBinary({"\xD1\x01\x02"s,
                                                       "\x62\x00"
                                                       "A\x00\xE9"s,
                                                       "\x51"
                                                       "a"s}),
                                       "x")
                ->string("A\xC3\xA9"),
            "a");
}

// What libplist 2.2 is slow on: array items fetched by index from a binary
// file, and XML dictionaries, whose parse takes time quadratic in their size.
// Each file is read, or refused before parsing, well within a bound that is
// generous for a slow machine and far below what the slow paths take. The
// bound is on the processor time the parse takes, which other programs
// running meanwhile do not lengthen.
TEST(FromBytesTest, LargeFilesAreReadOrRefusedWithinAHangBound) {
  // With the dictionary, the key and the array these make 100,003 values, under the bound of
  // 131,072, so both files must be read.
  constexpr std::size_t kOptions = 100000;
  // 2^16 keys and their values, with the dictionary itself one value more
  // than the 2^17 that a file may hold.
  constexpr std::size_t kKeys = std::size_t{1} << 16U;
  const auto optionsPlist = [&](bool binary) {
    std::vector<std::string> options;
    for (std::size_t i = 0; i < kOptions; ++i) options.push_back("-Doption" + std::to_string(i));
    return plistBytes({{"JVMOptions", PlistValue::stringArray(options)}}, binary);
  };
  std::string keys;
  for (std::size_t i = 0; i < kKeys; ++i) keys += "<key>k" + std::to_string(i) + "</key><string/>";
  struct Case {
    const char* what;
    std::string bytes;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"100,000 options, binary", optionsPlist(true), true},
      {"100,000 options, XML", optionsPlist(false), true},
      {"dictionary past the value bound, XML", xmlPlist("<dict>" + keys + "</dict>"), false},
  };
  for (const auto& c : cases) {
    const std::clock_t start = std::clock();
    const auto info = PlistDictionary::fromBytes(c.bytes, "x");
    // Counted in the time as well, since fetching the items one by one is among the slow paths.
    const auto options = info ? info->stringArray("JVMOptions") : std::nullopt;
    constexpr std::clock_t kBound = 5 * CLOCKS_PER_SEC;
    EXPECT_LT(std::clock() - start, kBound) << c.what;
    EXPECT_EQ(info.has_value(), c.accepted) << c.what;
    if (!c.accepted) continue;
    ASSERT_TRUE(options) << c.what;
    ASSERT_EQ(options->size(), kOptions) << c.what;
    EXPECT_EQ(options->back(), "-Doption" + std::to_string(kOptions - 1)) << c.what;
  }
}

TEST(FromBytesTest, DamagedBytesNeverCrash) {
  const std::string binary =
      plistBytes({{"Name", PlistValue::str("Demo")},
                  {"Options", PlistValue::array({PlistValue::str("-Xmx1g"), PlistValue::integer(7)})}},
                 true);
  ASSERT_TRUE(PlistDictionary::fromBytes(binary, "x"));

  for (std::size_t length = 0; length < binary.size(); ++length) {
    // The trailer is the last 32 bytes of the file, so a cut anywhere leaves other bytes in its
    // place, and no shorter prefix may pass.
    EXPECT_FALSE(PlistDictionary::fromBytes(binary.substr(0, length), "x")) << length;
  }
  for (std::size_t at = 0; at < binary.size(); ++at) {
    for (const char replacement : {'\x00', '\x7F', '\xFF'}) {
      std::string damaged = binary;
      damaged[at] = replacement;
      // A replaced byte may leave a valid file, for instance when it falls in a text or equals the
      // old one, so no result is expected; whatever was read must still let its entries be listed.
      if (auto read = PlistDictionary::fromBytes(damaged, "x")) (void)read->stringEntries();
    }
  }
  // The longest prefix lacks just the newline after the closing plist tag and is still a whole
  // document, so refusal is not demanded here.
  for (std::size_t length = 0; length < kSample.size(); ++length) {
    if (auto read = PlistDictionary::fromBytes(kSample.substr(0, length), "x")) (void)read->stringEntries();
  }
}

}  // namespace
