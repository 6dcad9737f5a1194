#include "bundle_configuration.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::string typeName(InfoValueType type) {
  switch (type) {
    case InfoValueType::string:
      return "string";
    case InfoValueType::boolean:
      return "boolean";
    case InfoValueType::stringArray:
      return "array of strings";
    case InfoValueType::stringDictionary:
      return "dictionary of strings";
    case InfoValueType::any:
      return "any";
  }
  return "?";
}

// The table of keys in docs/info-plist.md is what bundle authors read: it
// must say what the launcher reads, no more and no less, with the same types.
TEST(InfoKeys, TheDocumentedTableIsTheLaunchersList) {
  std::vector<std::string> expected;
  for (const InfoKey& key : kInfoKeys) {
    expected.push_back("| `" + std::string(key.name) + "` | " + typeName(key.type) + " | " + std::string(key.effect) +
                       " |");
  }
  std::ifstream page(KEY_TABLE_FILE);
  ASSERT_TRUE(page) << KEY_TABLE_FILE;
  // The rows of the table under its heading; other tables may name keys too.
  std::string line;
  while (std::getline(page, line) && line != "## Info.plist keys") {
  }
  std::vector<std::string> rows;
  bool inTable = false;
  while (std::getline(page, line) && !(inTable && !line.starts_with("|"))) {
    inTable = line.starts_with("|");
    if (line.starts_with("| `")) rows.push_back(line);
  }
  EXPECT_EQ(rows, expected);
}

}  // namespace
