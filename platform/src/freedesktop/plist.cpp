/*
 * Reads property lists with libplist and gives typed access to a dictionary's entries. Bytes pass
 * a size and a limits check before they reach the parser, and the tree it builds is shared by the
 * root dictionary and those taken from inside it. The typed getters look a key up through value:
 * an absent key gives nullopt, while an entry of another type throws through wrongType.
 * stringEntries instead passes over what is not a string.
 */
#include "platform/plist.hpp"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/exception.hpp"
#include "plist_guard.hpp"
#include "small_file.hpp"

namespace platform {

namespace {

constexpr const char* kErrorName = "InfoPlistError";

[[noreturn]] void cannotRead(const std::string& path, const std::string& why) {
  throw Exception(kErrorName, "Cannot read " + path + ": " + why);
}

std::string readFile(const std::string& path) {
  // libplist takes a 32-bit length.
  auto contents = detail::readRegularFile(path, std::numeric_limits<uint32_t>::max());
  // The result holds either the bytes or the reason they could not be read, which goes into the
  // exception.
  if (!contents.bytes) cannotRead(path, contents.error);
  return std::move(*contents.bytes);
}

// The stored text, read without the copy that plist_get_string_val makes.
std::string stringValue(plist_t node) {
  // The pointer belongs to the node, so the text is copied; a null one reads as an empty string.
  const char* text = plist_get_string_ptr(node, nullptr);
  return text != nullptr ? std::string(text) : std::string();
}

bool isString(plist_t node) { return plist_get_node_type(node) == PLIST_STRING; }

// Visits an array's items in order. The iterator follows the items' links,
// where fetching by index walks from the first item each time unless the
// parser built an index (libplist 2.2 builds none for binary files).
void forEachItem(plist_t array, const std::function<void(plist_t)>& visit) {
  plist_array_iter raw = nullptr;
  plist_array_new_iter(array, &raw);
  // libplist allocates the iterator and leaves it to the caller to free. Owning it here frees it
  // even when visit throws; raw stays valid for the loop.
  const std::unique_ptr<void, decltype(&std::free)> iter(raw, &std::free);
  if (!iter) return;
  for (;;) {
    plist_t item = nullptr;
    plist_array_next_item(array, raw, &item);
    // A null item is how libplist reports the end.
    if (item == nullptr) return;
    visit(item);
  }
}

// Visits a dictionary's entries in the file's order.
void forEachEntry(plist_t dict, const std::function<void(std::string, plist_t)>& visit) {
  plist_dict_iter raw = nullptr;
  plist_dict_new_iter(dict, &raw);
  const std::unique_ptr<void, decltype(&std::free)> iter(raw, &std::free);
  if (!iter) return;
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(dict, raw, &key, &value);
    // Each step hands over a newly allocated key, so it is owned before the end test and freed on
    // every turn.
    const std::unique_ptr<char, decltype(&std::free)> ownedKey(key, &std::free);
    if (value == nullptr) return;
    visit(key != nullptr ? std::string(key) : std::string(), value);
  }
}

}  // namespace

PlistDictionary::PlistDictionary() = default;

// node points into the tree that root owns and is never freed by itself. origin only names the
// source in error messages.
PlistDictionary::PlistDictionary(std::shared_ptr<void> root, void* node, std::string origin)
    : root_(std::move(root)), node_(node), origin_(std::move(origin)) {}

PlistDictionary PlistDictionary::fromFile(const std::string& path) {
  auto parsed = fromBytes(readFile(path), path);
  // fromBytes does not say why it failed, so exceeded limits, malformed data and a root that is no
  // dictionary share this message.
  if (!parsed) throw Exception(kErrorName, "Cannot parse " + path + ": not a valid property list");
  return std::move(*parsed);
}

std::optional<PlistDictionary> PlistDictionary::fromBytes(const std::string& bytes, std::string origin) {
  // The size test keeps the cast below from cutting the length: 4294967296 bytes would become 0.
  if (bytes.size() > std::numeric_limits<uint32_t>::max() || !detail::plistWithinLimits(bytes)) return std::nullopt;
  plist_t raw = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
  if (raw == nullptr) return std::nullopt;
  // The tree gets its owner before the type test, so that a root of another type is freed on the
  // early return.
  std::shared_ptr<void> root(raw, [](void* tree) { plist_free(tree); });
  if (plist_get_node_type(raw) != PLIST_DICT) return std::nullopt;
  return PlistDictionary(std::move(root), raw, std::move(origin));
}

// The node returned still belongs to the tree. A default-constructed dictionary has no node and so
// answers as an empty one.
void* PlistDictionary::value(const std::string& key) const {
  // A key with a NUL cannot be looked up as a C string, and no entry has one.
  if (node_ == nullptr || key.find('\0') != std::string::npos) return nullptr;
  return plist_dict_get_item(node_, key.c_str());
}

void PlistDictionary::wrongType(const std::string& key, const char* expected) const {
  throw Exception(kErrorName, "The value of \"" + key + "\" in " + origin_ + " must be " + expected + ".");
}

bool PlistDictionary::contains(const std::string& key) const { return value(key) != nullptr; }

// An empty string in the file comes back as an empty string; nullopt means only that the key is
// absent.
std::optional<std::string> PlistDictionary::string(const std::string& key) const {
  plist_t node = value(key);
  if (node == nullptr) return std::nullopt;
  if (!isString(node)) wrongType(key, "a string");
  return stringValue(node);
}

std::optional<bool> PlistDictionary::boolean(const std::string& key) const {
  plist_t node = value(key);
  if (node == nullptr) return std::nullopt;
  if (plist_get_node_type(node) != PLIST_BOOLEAN) wrongType(key, "a boolean");
  uint8_t flag = 0;
  plist_get_bool_val(node, &flag);
  return flag != 0;
}

std::optional<std::vector<std::string>> PlistDictionary::stringArray(const std::string& key) const {
  plist_t node = value(key);
  if (node == nullptr) return std::nullopt;
  if (plist_get_node_type(node) != PLIST_ARRAY) wrongType(key, "an array of strings");
  std::vector<std::string> items;
  items.reserve(plist_array_get_size(node));
  bool allStrings = true;
  // The visitor cannot stop the walk, so after the first item that is no string the rest are
  // visited but not copied. For "a", 1, "b" the vector holds just "a" when the walk ends, and the
  // call then throws instead of returning it.
  forEachItem(node, [&](plist_t item) {
    allStrings = allStrings && isString(item);
    if (allStrings) items.push_back(stringValue(item));
  });
  if (!allStrings) wrongType(key, "an array of strings");
  return items;
}

std::optional<StringPairs> PlistDictionary::stringDictionary(const std::string& key) const {
  plist_t node = value(key);
  if (node == nullptr) return std::nullopt;
  if (plist_get_node_type(node) != PLIST_DICT) wrongType(key, "a dictionary of strings");
  // Pairs keep the order of the walk; one value that is no string fails the whole call, as in
  // stringArray.
  StringPairs entries;
  bool allStrings = true;
  forEachEntry(node, [&](std::string name, plist_t item) {
    allStrings = allStrings && isString(item);
    if (allStrings) entries.emplace_back(std::move(name), stringValue(item));
  });
  if (!allStrings) wrongType(key, "a dictionary of strings");
  return entries;
}

std::optional<PlistDictionary> PlistDictionary::dictionary(const std::string& key) const {
  plist_t node = value(key);
  if (node == nullptr) return std::nullopt;
  if (plist_get_node_type(node) != PLIST_DICT) wrongType(key, "a dictionary");
  // Sharing root_ keeps the tree alive even if this dictionary goes first. Errors from the inner
  // one name the same origin, not the key it was found under.
  return PlistDictionary(root_, node, origin_);
}

StringPairs PlistDictionary::stringEntries() const {
  StringPairs entries;
  if (node_ == nullptr) return entries;
  forEachEntry(node_, [&](std::string name, plist_t item) {
    // Other types are skipped without an error: an entry "a" with the text "x" beside "b" with the
    // number 2 gives the single pair "a", "x".
    if (isString(item)) entries.emplace_back(std::move(name), stringValue(item));
  });
  return entries;
}

}  // namespace platform
