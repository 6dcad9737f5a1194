/*
 * Builds an XML property list with libplist, writes it to a hidden file beside the target and
 * reads that file back. Only when each entry compares equal to what was given is the hidden file
 * renamed over the target. An exception before that removes the hidden file and leaves the target
 * untouched.
 */
#include "info_plist.hpp"

#include <plist/plist.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include "bundle_configuration.hpp"
#include "platform/exception.hpp"
#include "platform/plist.hpp"
#include "tool_error.hpp"

namespace make_bundle {

namespace {

using Node = std::unique_ptr<void, decltype(&plist_free)>;

// The array takes ownership of each item appended, so the items must not be freed separately.
plist_t stringArrayNode(const std::vector<std::string>& items) {
  plist_t array = plist_new_array();
  for (const auto& item : items) plist_array_append_item(array, plist_new_string(item.c_str()));
  return array;
}

// The caller owns the node returned and passes it on to a container. Once text, flag and list are
// ruled out, only StringPairs is left, so the std::get below matches.
plist_t node(const InfoValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return plist_new_string(text->c_str());
  if (const auto* flag = std::get_if<bool>(&value)) return plist_new_bool(*flag ? 1 : 0);
  if (const auto* items = std::get_if<std::vector<std::string>>(&value)) return stringArrayNode(*items);
  plist_t dictionary = plist_new_dict();
  for (const auto& [key, text] : std::get<StringPairs>(value)) {
    plist_dict_set_item(dictionary, key.c_str(), plist_new_string(text.c_str()));
  }
  return dictionary;
}

std::string xml(const InfoEntries& entries) {
  // Owns the whole tree: freeing the root frees each node that was set into it.
  const Node root(plist_new_dict(), &plist_free);
  for (const auto& [key, value] : entries) plist_dict_set_item(root.get(), key.c_str(), node(value));
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_xml(root.get(), &bytes, &length);
  // libplist allocated the buffer, so its own function must release it, even if building the
  // string throws.
  const std::unique_ptr<char, decltype(&plist_to_xml_free)> owned(bytes, &plist_to_xml_free);
  return {bytes, length};
}

// The value as the launcher's typed getter for its declared type reads it;
// the launcher's table decides the type of the keys it knows.
std::optional<InfoValue> readBack(const platform::PlistDictionary& info, const std::string& key,
                                  const InfoValue& written) {
  const auto known = std::find_if(kInfoKeys.begin(), kInfoKeys.end(), [&](const InfoKey& k) { return k.name == key; });
  // A key missing from the table is read as a boolean if it was written as one, and otherwise as a
  // string. A list or dictionary under such a key therefore never compares equal and is refused.
  const auto type = known != kInfoKeys.end()                ? known->type
                    : std::holds_alternative<bool>(written) ? InfoValueType::boolean
                                                            : InfoValueType::string;
  switch (type) {
    case InfoValueType::boolean:
      if (auto flag = info.boolean(key)) return *flag;
      return std::nullopt;
    case InfoValueType::stringArray:
      if (auto items = info.stringArray(key)) return *items;
      return std::nullopt;
    case InfoValueType::stringDictionary:
      if (auto pairs = info.stringDictionary(key)) return *pairs;
      return std::nullopt;
    case InfoValueType::string:
    case InfoValueType::any:
      if (auto text = info.string(key)) return *text;
      return std::nullopt;
  }
  return std::nullopt;
}

void writeAndReadBack(const std::filesystem::path& written, const std::filesystem::path& file,
                      const InfoEntries& entries) {
  {
    std::ofstream out(written, std::ios::binary);
    out << xml(entries);
    // Closing flushes the last bytes, so a disk that fills up only then is still noticed below.
    // The stream keeps its failed state, so the one test also covers opening and writing.
    out.close();
    if (!out) throw InputError("cannot write " + file.string());
  }
  try {
    const auto info = platform::PlistDictionary::fromFile(written.string());
    for (const auto& [key, value] : entries) {
      // An empty optional equals no value, and the variant compares type as well as content: the
      // text "true" differs from the flag true. Of two entries with one key the later replaces the
      // earlier in the dictionary, so they pass only if both are equal. Text with a NUL inside was
      // cut there by c_str() and fails too.
      if (readBack(info, key, value) != value) {
        throw InputError(file.string() + " does not read back as written: " + key);
      }
    }
  } catch (const platform::Exception& e) {
    throw InputError(e.reason());
  }
}

}  // namespace

void writeInfoPlist(const std::filesystem::path& file, const InfoEntries& entries) {
  // Written beside the file and renamed over it: a bundle in place never has
  // half an Info.plist.
  const std::filesystem::path written = file.parent_path() / ("." + file.filename().string() + ".new");
  std::error_code error;
  try {
    writeAndReadBack(written, file, entries);
  } catch (...) {
    std::filesystem::remove(written, error);
    throw;
  }
  std::filesystem::rename(written, file, error);
  if (error) throw InputError("cannot write " + file.string() + ": " + error.message());
}

}  // namespace make_bundle
