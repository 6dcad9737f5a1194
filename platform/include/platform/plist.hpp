#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/exception.hpp"

namespace platform {

using StringPairs = std::vector<std::pair<std::string, std::string>>;

// A read-only property-list dictionary (XML or binary). Typed getters return
// nothing for an absent key and throw platform::Exception naming the key and
// the expected type when the value has another type.
class PlistDictionary {
 public:
  PlistDictionary();  // empty

  // Throws platform::Exception naming the file when it cannot be read or
  // parsed, or when its top level is not a dictionary.
  static PlistDictionary fromFile(const std::string& path);
  // Returns nothing when the bytes are not a dictionary plist.
  static std::optional<PlistDictionary> fromBytes(const std::string& bytes, std::string origin);

  [[nodiscard]] bool contains(const std::string& key) const;
  [[nodiscard]] std::optional<std::string> string(const std::string& key) const;
  [[nodiscard]] std::optional<bool> boolean(const std::string& key) const;
  [[nodiscard]] std::optional<std::vector<std::string>> stringArray(const std::string& key) const;
  // Entries in the file's order.
  [[nodiscard]] std::optional<StringPairs> stringDictionary(const std::string& key) const;
  [[nodiscard]] std::optional<PlistDictionary> dictionary(const std::string& key) const;
  // Every entry whose value is a string, in the file's order.
  [[nodiscard]] StringPairs stringEntries() const;

  // What a typed getter gives, with a value of the wrong type counting as
  // absent: for values that only serve something optional.
  template <typename T>
  [[nodiscard]] std::optional<T> lenient(std::optional<T> (PlistDictionary::*getter)(const std::string&) const,
                                         const std::string& key) const {
    try {
      return (this->*getter)(key);
    } catch (const Exception&) {
      return std::nullopt;
    }
  }

  // How a back end makes a dictionary of its own parser's objects.
  struct Node;

 private:
  PlistDictionary(std::shared_ptr<void> root, void* node, std::string origin);
  [[noreturn]] void wrongType(const std::string& key, const char* expected) const;
  [[nodiscard]] void* value(const std::string& key) const;

  std::shared_ptr<void> root_;  // owns the whole parsed tree
  void* node_ = nullptr;        // this dictionary inside it
  std::string origin_;          // names the source in error messages
};

}  // namespace platform
