#pragma once

#include <string>
#include <utility>
#include <vector>

namespace test_support {

// A property list value; dictionaries and arrays nest.
struct PlistValue {
  enum class Kind { string, boolean, integer, array, dictionary } kind = Kind::string;
  std::string text;
  bool flag = false;
  long long number = 0;
  std::vector<PlistValue> items;  // array elements, or dictionary values
  std::vector<std::string> keys;  // dictionary keys, one per item

  static PlistValue str(std::string s);
  static PlistValue boolean(bool b);
  static PlistValue integer(long long n);
  static PlistValue array(std::vector<PlistValue> items);
  static PlistValue stringArray(const std::vector<std::string>& items);
  static PlistValue dict(std::vector<std::pair<std::string, PlistValue>> entries);
};

// Serializes a dictionary as an XML (or binary) property list, as libplist
// writes it.
std::string plistBytes(const std::vector<std::pair<std::string, PlistValue>>& entries, bool binary = false);

}  // namespace test_support
