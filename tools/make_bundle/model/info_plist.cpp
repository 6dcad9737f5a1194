/*
 * Keeps the entries of an Info.plist in a fixed order and writes them as XML that is proven
 * readable before it replaces the old file. Writing checks the text, builds a libplist tree,
 * stages the XML beside the target, parses the staged file again and compares it entry by entry.
 * Keys listed in kInfoKeys are compared through the launcher's typed getters, others against the
 * parsed tree. Values nest, so building, checking and comparing each use a pair of functions that
 * call each other, one for a value and one for a dictionary.
 */
#include "model/info_plist.hpp"

#include <plist/plist.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "bundle_layout.hpp"
#include "files/staged_file.hpp"
#include "info_keys.hpp"
#include "model/tool_error.hpp"
#include "model/utf8_text.hpp"
#include "platform/exception.hpp"
#include "platform/plist.hpp"
#include "startup_archive_record.hpp"

namespace make_bundle {

namespace {

// The order of the keys in the Info.plist: the bundle's identity, what the
// launcher starts, the runtime it picks, the options it passes, and last the
// start-up archive's record, which is added once the bundle is made.
constexpr std::array kEntryOrder = {bundle_layout::kDevelopmentRegion,
                                    bundle_layout::kExecutable,
                                    bundle_layout::kInfoDictionaryVersion,
                                    bundle_layout::kName,
                                    bundle_layout::kPackageType,
                                    bundle_layout::kIdentifier,
                                    bundle_layout::kShortVersion,
                                    bundle_layout::kVersion,
                                    bundle_layout::kIconFile,
                                    bundle_layout::kDocumentTypes,
                                    bundle_layout::kMainClassName,
                                    bundle_layout::kJarLauncher,
                                    bundle_layout::kClassPath,
                                    bundle_layout::kJvmVersion,
                                    bundle_layout::kMaximumVersion,
                                    bundle_layout::kRuntime,
                                    bundle_layout::kJdkPreferred,
                                    bundle_layout::kIgnorePsn,
                                    bundle_layout::kWorkingDirectory,
                                    bundle_layout::kJvmOptions,
                                    bundle_layout::kDefaultOptions,
                                    bundle_layout::kArguments,
                                    startup_archive::kInfoKey};

// A key that is not in the list gets the list's size, a place after that of every known key.
std::size_t placeOf(const std::string& key) {
  return static_cast<std::size_t>(
      std::find_if(kEntryOrder.begin(), kEntryOrder.end(), [&](const char* known) { return key == known; }) -
      kEntryOrder.begin());
}

using Node = std::unique_ptr<void, decltype(&plist_free)>;

// Declared ahead because node calls it for arrays of dictionaries, while it calls node for each
// value.
plist_t dictionaryNode(const InfoEntries& entries);

// The caller owns the returned node until it is put into an array or dictionary, which then frees
// it with itself. Texts pass through c_str() and would end at a NUL, so the entries must have gone
// through checkInfoEntries.
plist_t node(const InfoValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return plist_new_string(text->c_str());
  if (const auto* flag = std::get_if<bool>(&value)) return plist_new_bool(*flag ? 1 : 0);
  plist_t array = plist_new_array();
  if (const auto* items = std::get_if<std::vector<std::string>>(&value)) {
    for (const auto& item : *items) plist_array_append_item(array, plist_new_string(item.c_str()));
    return array;
  }
  if (const auto* dictionaries = std::get_if<std::vector<InfoDictionary>>(&value)) {
    for (const auto& item : *dictionaries) plist_array_append_item(array, dictionaryNode(item.entries));
    return array;
  }
  // Only StringPairs is left here, which becomes a dictionary, so the array made for the two list
  // types is given back.
  plist_free(array);
  plist_t dictionary = plist_new_dict();
  for (const auto& [key, text] : std::get<StringPairs>(value)) {
    plist_dict_set_item(dictionary, key.c_str(), plist_new_string(text.c_str()));
  }
  return dictionary;
}

plist_t dictionaryNode(const InfoEntries& entries) {
  plist_t dictionary = plist_new_dict();
  for (const auto& [key, value] : entries) plist_dict_set_item(dictionary, key.c_str(), node(value));
  return dictionary;
}

std::string xml(const InfoEntries& entries) {
  const Node root(dictionaryNode(entries), &plist_free);
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_xml(root.get(), &bytes, &length);
  // libplist allocated the buffer, so its own function must free it. The returned string copies
  // the bytes before owned goes out of scope.
  const std::unique_ptr<char, decltype(&plist_to_xml_free)> owned(bytes, &plist_to_xml_free);
  return {bytes, length};
}

// A node of another type, such as a number, is never equal. The comparison uses the stored length,
// so text after an embedded NUL would count as a difference.
bool isString(plist_t node, const std::string& text) {
  uint64_t length = 0;
  const char* value = plist_get_node_type(node) == PLIST_STRING ? plist_get_string_ptr(node, &length) : nullptr;
  return value != nullptr && std::string(value, length) == text;
}

bool holdsEntries(plist_t node, const InfoEntries& entries);

// Whether the parsed node holds the value as written, for the keys the
// launcher does not read.
bool holds(plist_t node, const InfoValue& written) {
  // A key missing from the parsed dictionary arrives here as null.
  if (node == nullptr) return false;
  if (const auto* text = std::get_if<std::string>(&written)) return isString(node, *text);
  if (const auto* flag = std::get_if<bool>(&written)) {
    uint8_t value = 0;
    if (plist_get_node_type(node) == PLIST_BOOLEAN) plist_get_bool_val(node, &value);
    return plist_get_node_type(node) == PLIST_BOOLEAN && (value != 0) == *flag;
  }
  if (const auto* pairs = std::get_if<StringPairs>(&written)) {
    // Rewritten as InfoEntries so that holdsEntries can compare them by key, whatever order the
    // parsed dictionary has.
    InfoEntries entries;
    for (const auto& [key, text] : *pairs) entries.emplace_back(key, text);
    return holdsEntries(node, entries);
  }
  const auto* items = std::get_if<std::vector<std::string>>(&written);
  const auto* dictionaries = std::get_if<std::vector<InfoDictionary>>(&written);
  const std::size_t count = items != nullptr ? items->size() : dictionaries->size();
  // The count must match before the items are compared by position; otherwise extra items in the
  // file would go unnoticed.
  if (plist_get_node_type(node) != PLIST_ARRAY || plist_array_get_size(node) != count) return false;
  for (uint32_t i = 0; i < count; ++i) {
    plist_t item = plist_array_get_item(node, i);
    if (items != nullptr ? !isString(item, (*items)[i]) : !holdsEntries(item, (*dictionaries)[i].entries)) {
      return false;
    }
  }
  return true;
}

bool holdsEntries(plist_t node, const InfoEntries& entries) {
  // Equal sizes rule out extra keys. They also make a key given twice fail: the dictionary keeps
  // one item where the entries count two.
  if (plist_get_node_type(node) != PLIST_DICT || plist_dict_get_size(node) != entries.size()) return false;
  return std::all_of(entries.begin(), entries.end(), [node](const auto& entry) {
    return holds(plist_dict_get_item(node, entry.first.c_str()), entry.second);
  });
}

// The value as the launcher's typed getter for its declared type reads it.
std::optional<InfoValue> readBack(const platform::PlistDictionary& info, const InfoKey& known) {
  const std::string key(known.name);
  switch (known.type) {
    case InfoValueType::boolean:
      if (auto flag = info.boolean(key)) return *flag;
      return std::nullopt;
    case InfoValueType::stringArray:
      if (auto items = info.stringArray(key)) return *items;
      return std::nullopt;
    case InfoValueType::stringDictionary:
      if (auto pairs = info.stringDictionary(key)) return *pairs;
      return std::nullopt;
    // Keys of type any are read as text, like the string keys.
    case InfoValueType::string:
    case InfoValueType::any:
      if (auto text = info.string(key)) return *text;
      return std::nullopt;
  }
  return std::nullopt;
}

// Whether the entry reads back as written: through the launcher's typed
// getter for the keys the launcher reads, as libplist parsed it for others.
bool readsBack(const platform::PlistDictionary& info, plist_t root, const std::string& key, const InfoValue& value) {
  const auto known = std::find_if(kInfoKeys.begin(), kInfoKeys.end(), [&](const InfoKey& k) { return k.name == key; });
  // The launcher has no getter for such a key, so the parsed tree is the only thing to compare
  // with.
  if (known == kInfoKeys.end()) return holds(plist_dict_get_item(root, key.c_str()), value);
  // An empty result equals no value, so a missing key or one of the wrong type counts as a
  // difference. The variant's comparison also demands the same alternative, and lists and pairs in
  // the same order.
  return readBack(info, *known) == value;
}

// Declared ahead because an array of dictionaries leads back to holdsXmlText, which checks keys as
// well as values at each level.
bool isXmlValue(const InfoValue& value);

bool holdsXmlText(const InfoEntries& entries) {
  return std::all_of(entries.begin(), entries.end(),
                     [](const auto& entry) { return isXmlText(entry.first) && isXmlValue(entry.second); });
}

bool isXmlValue(const InfoValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return isXmlText(*text);
  if (const auto* items = std::get_if<std::vector<std::string>>(&value)) {
    return std::all_of(items->begin(), items->end(), [](const std::string& item) { return isXmlText(item); });
  }
  if (const auto* pairs = std::get_if<StringPairs>(&value)) {
    return std::all_of(pairs->begin(), pairs->end(),
                       [](const auto& pair) { return isXmlText(pair.first) && isXmlText(pair.second); });
  }
  if (const auto* dictionaries = std::get_if<std::vector<InfoDictionary>>(&value)) {
    return std::all_of(dictionaries->begin(), dictionaries->end(),
                       [](const InfoDictionary& item) { return holdsXmlText(item.entries); });
  }
  // Only a bool gets here, and it carries no text.
  return true;
}

}  // namespace

// Relies on entries already being in kEntryOrder's order, as they are when built through this
// function: the search for an existing key stops at the first entry of a later place.
void setInfoEntry(InfoEntries& entries, const std::string& key, InfoValue value) {
  const std::size_t place = placeOf(key);
  auto at = entries.begin();
  for (; at != entries.end(); ++at) {
    if (at->first == key) {
      at->second = std::move(value);
      return;
    }
    // With the name (place 3) and version (place 7) present, the identifier (place 5) stops at the
    // version and goes in before it. Unknown keys share one place, which is not greater than
    // itself, so they stay in the order they were added.
    if (placeOf(at->first) > place) break;
  }
  entries.emplace(at, key, std::move(value));
}

void checkInfoEntries(const InfoEntries& entries) {
  for (const auto& [key, value] : entries) {
    if (!isXmlText(key) || !isXmlValue(value)) {
      throw InputError("the " + key +
                       " value cannot go into Info.plist: it is not UTF-8 text without control characters");
    }
  }
}

void writeInfoPlist(const std::filesystem::path& file, const InfoEntries& entries) {
  // Comes first so that unsuitable text is reported by its key before any file is created.
  checkInfoEntries(entries);
  // Written beside the file and renamed over it: a bundle in place never has
  // half an Info.plist.
  StagedFile written(file, xml(entries));
  try {
    // Reads the staged file and not the target, through the reader that the launcher's keys are
    // compared with. The same bytes are parsed once more below, as a plain tree for the remaining
    // keys.
    const auto info = platform::PlistDictionary::fromFile(written.path().string());
    std::ifstream in(written.path(), std::ios::binary);
    const std::string stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    plist_t parsed = nullptr;
    plist_from_memory(stored.data(), static_cast<uint32_t>(stored.size()), &parsed);
    const Node root(parsed, &plist_free);
    // The first entry that differs ends the check, and its key ends the message.
    for (const auto& [key, value] : entries) {
      if (!readsBack(info, root.get(), key, value)) {
        throw InputError(file.string() + " does not read back as written: " + key);
      }
    }
  } catch (const platform::Exception& e) {
    // The platform reader's own failure is passed on as the InputError that callers expect, with
    // its reason kept.
    throw InputError(e.reason());
  }
  // Reached only when every entry has matched; each failure above leaves by an exception, before
  // the target is touched.
  written.moveIntoPlace(true);
}

}  // namespace make_bundle
