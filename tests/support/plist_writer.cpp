/*
 * Builds property lists for tests in two stages. The PlistValue factories make a plain tree of
 * values, each setting the kind and the field that goes with it; plistBytes then turns that tree
 * into libplist nodes, serializes them and frees them.
 */
#include "support/plist_writer.hpp"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>

namespace test_support {

PlistValue PlistValue::str(std::string s) {
  PlistValue v;
  v.kind = Kind::string;
  v.text = std::move(s);
  return v;
}
PlistValue PlistValue::boolean(bool b) {
  PlistValue v;
  v.kind = Kind::boolean;
  v.flag = b;
  return v;
}
PlistValue PlistValue::integer(long long n) {
  PlistValue v;
  v.kind = Kind::integer;
  v.number = n;
  return v;
}
PlistValue PlistValue::array(std::vector<PlistValue> items) {
  PlistValue v;
  v.kind = Kind::array;
  v.items = std::move(items);
  return v;
}
PlistValue PlistValue::stringArray(const std::vector<std::string>& items) {
  std::vector<PlistValue> values;
  for (const auto& item : items) values.push_back(str(item));
  return array(std::move(values));
}
PlistValue PlistValue::dict(std::vector<std::pair<std::string, PlistValue>> entries) {
  PlistValue v;
  v.kind = Kind::dictionary;
  // Key and value are pushed together, so keys[i] names items[i]; toNode depends on the two lists
  // having the same length and order.
  for (auto& [key, item] : entries) {
    v.keys.push_back(key);
    v.items.push_back(std::move(item));
  }
  return v;
}

namespace {

// Converts a value and, by recursion, all it holds. The array or dictionary takes ownership of
// each child node, so the caller frees just the root.
plist_t toNode(const PlistValue& value) {
  switch (value.kind) {
    case PlistValue::Kind::string:
      return plist_new_string(value.text.c_str());
    case PlistValue::Kind::boolean:
      return plist_new_bool(value.flag ? 1 : 0);
    case PlistValue::Kind::integer:
      return plist_new_uint(static_cast<uint64_t>(value.number));
    case PlistValue::Kind::array: {
      plist_t array = plist_new_array();
      for (const auto& item : value.items) plist_array_append_item(array, toNode(item));
      return array;
    }
    case PlistValue::Kind::dictionary: {
      plist_t dict = plist_new_dict();
      for (std::size_t i = 0; i < value.keys.size(); ++i) {
        // A key given twice keeps its later value, as setting an item replaces the one already
        // there.
        plist_dict_set_item(dict, value.keys[i].c_str(), toNode(value.items[i]));
      }
      return dict;
    }
  }
  return nullptr;
}

}  // namespace

std::string plistBytes(const std::vector<std::pair<std::string, PlistValue>>& entries, bool binary) {
  plist_t root = toNode(PlistValue::dict(entries));
  char* data = nullptr;
  uint32_t length = 0;
  if (binary) {
    plist_to_bin(root, &data, &length);
  } else {
    plist_to_xml(root, &data, &length);
  }
  // The length is needed because the binary form may hold zero bytes.
  std::string bytes(data, length);
  std::free(data);
  // Frees the whole tree, children included.
  plist_free(root);
  return bytes;
}

}  // namespace test_support
