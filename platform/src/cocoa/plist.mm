#include "platform/plist.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation.hpp"
#include "platform/exception.hpp"
#include "plist_guard.hpp"
#include "plist_objects.hpp"
#include "small_file.hpp"
#include "system_differences.hpp"
#include "text/utf_conversion.hpp"

// A dictionary of Foundation has no order, while the launch reads some of
// them (options, environment) in the order the file gives. The order of each
// dictionary's keys is read from the file beside the parse: from the
// elements of XML (NSXMLParser would keep two descriptors of the process
// open for good on GNUstep), from the object table of the binary format.

namespace platform {

namespace {

constexpr const char* kErrorName = "InfoPlistError";

// The parsed tree and the order of its dictionaries' keys.
struct Tree {
  id root = nil;
  std::map<const void*, NSArray*> order;

  Tree() = default;
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  ~Tree() {
    for (auto& [dictionary, keys] : order) [keys release];
    [root release];
  }
};

[[noreturn]] void cannotRead(const std::string& path, const std::string& why) {
  throw Exception(kErrorName, "Cannot read " + path + ": " + why);
}

// Walks the tree beside the containers the file lists in the order they
// open, and notes each dictionary's keys in the file's order.
class OrderWalk {
 public:
  OrderWalk(Tree& tree, NSArray* keyLists) : tree_(tree), keyLists_(keyLists) {}

  // Nothing noted when the file and the tree do not agree.
  void walk(id object) {
    if (next_ >= [keyLists_ count]) return;
    id keys = [keyLists_ objectAtIndex:next_++];
    if ([object isKindOfClass:[NSDictionary class]] && [keys isKindOfClass:[NSArray class]]) {
      // A key the file repeats leaves the walk unsure which of its values
      // the tree kept: such a file keeps no order.
      if ([[NSSet setWithArray:keys] count] != [keys count] || [keys count] != [object count]) return;
      tree_.order[object] = [keys retain];
      for (NSUInteger i = 0; i < [keys count]; ++i) walkValue([object objectForKey:[keys objectAtIndex:i]]);
    } else if ([object isKindOfClass:[NSArray class]] && keys == [NSNull null]) {
      for (NSUInteger i = 0; i < [object count]; ++i) walkValue([object objectAtIndex:i]);
    }
  }

 private:
  void walkValue(id value) {
    if ([value isKindOfClass:[NSDictionary class]] || [value isKindOfClass:[NSArray class]]) walk(value);
  }

  Tree& tree_;
  NSArray* keyLists_;
  NSUInteger next_ = 0;
};

// The text of XML from at to the end marker, with the predefined and the
// numeric character references resolved and CDATA sections taken as they
// are; nothing when the text is not of that simple form.
std::optional<std::string> xmlText(std::string_view xml, std::size_t& at, std::string_view end) {
  std::string text;
  while (at < xml.size()) {
    if (xml.compare(at, end.size(), end) == 0) {
      at += end.size();
      return text;
    }
    if (xml.compare(at, 9, "<![CDATA[") == 0) {
      const std::size_t close = xml.find("]]>", at + 9);
      if (close == std::string_view::npos) return std::nullopt;
      text.append(xml.substr(at + 9, close - at - 9));
      at = close + 3;
    } else if (xml[at] == '&') {
      const std::size_t semicolon = xml.find(';', at);
      if (semicolon == std::string_view::npos) return std::nullopt;
      const std::string_view name = xml.substr(at + 1, semicolon - at - 1);
      static const std::pair<std::string_view, char> named[] = {
          {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
      const auto found =
          std::find_if(std::begin(named), std::end(named), [&](const auto& n) { return n.first == name; });
      if (found != std::end(named)) {
        text += found->second;
      } else if (name.starts_with('#')) {
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const std::string digits(name.substr(hex ? 2 : 1));
        char* stop = nullptr;
        const unsigned long code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
        if (digits.empty() || *stop != '\0' || code > 0x10ffff) return std::nullopt;
        detail::appendUtf8(text, static_cast<char32_t>(code));
      } else {
        return std::nullopt;
      }
      at = semicolon + 1;
    } else if (xml[at] == '<') {
      return std::nullopt;
    } else {
      text += xml[at++];
    }
  }
  return std::nullopt;
}

// The key lists of the containers of an XML property list in the order they
// open: a dictionary's keys, or NSNull for an array.
NSArray* xmlKeyLists(std::string_view xml) {
  NSMutableArray* lists = [NSMutableArray array];
  NSMutableArray* open = [NSMutableArray array];
  std::size_t at = 0;
  while ((at = xml.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = xml.substr(at);
    std::size_t skip = 0;
    if (rest.starts_with("<!--")) {
      skip = xml.find("-->", at + 4);
      if (skip != std::string_view::npos) skip += 3;
    } else if (rest.starts_with("<![CDATA[")) {
      skip = xml.find("]]>", at + 9);
      if (skip != std::string_view::npos) skip += 3;
    } else if (rest.starts_with("<key>")) {
      at += 5;
      const auto key = xmlText(xml, at, "</key>");
      if (!key || [open count] == 0 || [open lastObject] == [NSNull null]) return [NSArray array];
      [[open lastObject] addObject:cocoa::toNSString(*key)];
      continue;
    } else if (rest.starts_with("<key/>")) {
      if ([open count] == 0 || [open lastObject] == [NSNull null]) return [NSArray array];
      [[open lastObject] addObject:@""];
    } else if (rest.starts_with("<dict>") || rest.starts_with("<array>")) {
      id keys = rest[1] == 'd' ? [NSMutableArray array] : static_cast<id>([NSNull null]);
      [lists addObject:keys];
      [open addObject:keys];
    } else if (rest.starts_with("<dict/>") || rest.starts_with("<array/>")) {
      [lists addObject:rest[1] == 'd' ? [NSMutableArray array] : static_cast<id>([NSNull null])];
    } else if ((rest.starts_with("</dict>") || rest.starts_with("</array>")) && [open count] > 0) {
      [open removeLastObject];
    }
    if (skip == 0) skip = xml.find('>', at);
    if (skip == std::string_view::npos) return [NSArray array];
    at = skip;
  }
  return lists;
}

// The binary format: a trailer names the top object and the offset table;
// a dictionary lists its key references, then its value references.
class BinaryPlist {
 public:
  explicit BinaryPlist(std::string_view bytes) : bytes_(bytes) {
    if (bytes.size() < 8 + 32 || bytes.substr(0, 6) != "bplist") return;
    const std::string_view trailer = bytes.substr(bytes.size() - 32);
    offsetSize_ = static_cast<unsigned char>(trailer[6]);
    referenceSize_ = static_cast<unsigned char>(trailer[7]);
    objectCount_ = number(bytes.size() - 24, 8);
    top_ = number(bytes.size() - 16, 8);
    tableOffset_ = number(bytes.size() - 8, 8);
    valid_ = offsetSize_ >= 1 && offsetSize_ <= 8 && referenceSize_ >= 1 && referenceSize_ <= 8 &&
             tableOffset_ < bytes.size() && objectCount_ <= (bytes.size() - tableOffset_) / offsetSize_;
  }

  // The key lists of the containers in the order a depth-first walk from the
  // top meets them, as for XML; nothing noted for a malformed file.
  NSArray* keyLists() const {
    NSMutableArray* lists = [NSMutableArray array];
    if (valid_ && !collect(top_, lists, 0)) return [NSArray array];
    return lists;
  }

 private:
  static constexpr int kMaxDepth = 512;

  std::uint64_t number(std::size_t at, std::size_t size) const {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size && at + i < bytes_.size(); ++i) {
      value = (value << 8U) | static_cast<unsigned char>(bytes_[at + i]);
    }
    return value;
  }

  bool objectAt(std::uint64_t index, std::size_t& at) const {
    if (index >= objectCount_) return false;
    at = static_cast<std::size_t>(number(static_cast<std::size_t>(tableOffset_ + index * offsetSize_), offsetSize_));
    return at < tableOffset_;
  }

  // The count of a container or string, after its marker.
  bool count(std::size_t& at, std::uint64_t& value) const {
    const unsigned marker = static_cast<unsigned char>(bytes_[at++]);
    value = marker & 0x0fU;
    if (value != 0x0f) return true;
    if (at >= bytes_.size()) return false;
    const unsigned intMarker = static_cast<unsigned char>(bytes_[at++]);
    if ((intMarker & 0xf0U) != 0x10U) return false;
    const std::size_t size = std::size_t{1} << (intMarker & 0x0fU);
    if (size > 8 || at + size > bytes_.size()) return false;
    value = number(at, size);
    at += size;
    return true;
  }

  NSString* keyAt(std::uint64_t index) const {
    std::size_t at = 0;
    if (!objectAt(index, at)) return nil;
    const unsigned kind = static_cast<unsigned char>(bytes_[at]) >> 4U;
    std::uint64_t length = 0;
    if (!count(at, length)) return nil;
    const std::uint64_t size = kind == 0x6 ? length * 2 : length;
    if ((kind != 0x5 && kind != 0x6) || size > bytes_.size() - at) return nil;
    NSString* key =
        [[NSString alloc] initWithBytes:bytes_.data() + at
                                 length:static_cast<NSUInteger>(size)
                               encoding:kind == 0x6 ? NSUTF16BigEndianStringEncoding : NSASCIIStringEncoding];
    return [key autorelease];
  }

  bool collect(std::uint64_t index, NSMutableArray* lists, int depth) const {
    std::size_t at = 0;
    // A table may share an object among containers: a walk longer than the
    // table is a file built to make it so.
    if (depth > kMaxDepth || ++visits_ > objectCount_ || !objectAt(index, at)) return false;
    const unsigned kind = static_cast<unsigned char>(bytes_[at]) >> 4U;
    if (kind != 0xd && kind != 0xa) return true;
    std::uint64_t entries = 0;
    if (!count(at, entries)) return false;
    const std::uint64_t references = kind == 0xd ? entries * 2 : entries;
    if (references > (bytes_.size() - at) / referenceSize_) return false;
    const auto reference = [&](std::uint64_t i) { return number(at + i * referenceSize_, referenceSize_); };
    if (kind == 0xa) {
      [lists addObject:[NSNull null]];
      for (std::uint64_t i = 0; i < entries; ++i) {
        if (!collect(reference(i), lists, depth + 1)) return false;
      }
      return true;
    }
    NSMutableArray* keys = [NSMutableArray arrayWithCapacity:static_cast<NSUInteger>(entries)];
    [lists addObject:keys];
    for (std::uint64_t i = 0; i < entries; ++i) {
      NSString* key = keyAt(reference(i));
      if (key == nil) return false;
      [keys addObject:key];
    }
    for (std::uint64_t i = 0; i < entries; ++i) {
      if (!collect(reference(entries + i), lists, depth + 1)) return false;
    }
    return true;
  }

  std::string_view bytes_;
  bool valid_ = false;
  std::size_t offsetSize_ = 0;
  std::size_t referenceSize_ = 0;
  std::uint64_t objectCount_ = 0;
  std::uint64_t top_ = 0;
  std::uint64_t tableOffset_ = 0;
  mutable std::uint64_t visits_ = 0;
};

Tree& treeOf(const std::shared_ptr<void>& root) { return *static_cast<Tree*>(root.get()); }

bool isString(id value) { return [value isKindOfClass:[NSString class]]; }

// Foundation's booleans are NSNumbers, told apart from the numbers of
// <integer> and <real> by being one of the two boolean objects.
bool isBoolean(id value) {
  return [value isKindOfClass:[NSNumber class]] &&
         (value == [NSNumber numberWithBool:YES] || value == [NSNumber numberWithBool:NO]);
}

// The keys of a dictionary of the tree in the file's order, else sorted.
NSArray* orderedKeys(const Tree& tree, NSDictionary* dictionary) {
  const auto found = tree.order.find(dictionary);
  if (found != tree.order.end()) return found->second;
  return [[dictionary allKeys] sortedArrayUsingSelector:@selector(compare:)];
}

// Each entry of the dictionary whose value is a string, in order; false at
// the first entry that is not, when all must be.
bool stringPairs(const Tree& tree, NSDictionary* dictionary, bool all, StringPairs& entries) {
  NSArray* keys = orderedKeys(tree, dictionary);
  for (NSUInteger i = 0; i < [keys count]; ++i) {
    id key = [keys objectAtIndex:i];
    id value = [dictionary objectForKey:key];
    if (isString(key) && isString(value)) {
      entries.emplace_back(cocoa::toStdString(key), cocoa::toStdString(value));
    } else if (all) {
      return false;
    }
  }
  return true;
}

}  // namespace

PlistDictionary::PlistDictionary() = default;

PlistDictionary::PlistDictionary(std::shared_ptr<void> root, void* node, std::string origin)
    : root_(std::move(root)), node_(node), origin_(std::move(origin)) {}

PlistDictionary PlistDictionary::Node::wrap(NSDictionary* dictionary, std::string origin) {
  auto tree = std::make_shared<Tree>();
  tree->root = [dictionary retain];
  return PlistDictionary(tree, dictionary, std::move(origin));
}

PlistDictionary PlistDictionary::fromFile(const std::string& path) {
  auto contents = detail::readRegularFile(path, std::numeric_limits<std::uint32_t>::max());
  if (!contents.bytes) cannotRead(path, contents.error);
  auto parsed = fromBytes(*contents.bytes, path);
  if (!parsed) throw Exception(kErrorName, "Cannot parse " + path + ": not a valid property list");
  return std::move(*parsed);
}

std::optional<PlistDictionary> PlistDictionary::fromBytes(const std::string& bytes, std::string origin) {
  if (!detail::plistWithinLimits(bytes)) return std::nullopt;
  const cocoa::Pool pool;
  NSData* data = cocoa::propertyListData(bytes);
  NSPropertyListFormat format = NSPropertyListXMLFormat_v1_0;
  id parsed = nil;
  @try {
    parsed = [NSPropertyListSerialization propertyListWithData:data
                                                       options:NSPropertyListImmutable
                                                        format:&format
                                                         error:nullptr];
  } @catch (id) {
    return std::nullopt;
  }
  // XML and binary, as the platform writes them; Foundation also reads the
  // older text formats, which no Info.plist or defaults file uses.
  const bool xml = format == NSPropertyListXMLFormat_v1_0;
  if (parsed == nil || !(xml || format == NSPropertyListBinaryFormat_v1_0) ||
      ![parsed isKindOfClass:[NSDictionary class]]) {
    return std::nullopt;
  }
  auto tree = std::make_shared<Tree>();
  tree->root = [parsed retain];
  OrderWalk(*tree, xml ? xmlKeyLists(bytes) : BinaryPlist(bytes).keyLists()).walk(tree->root);
  void* node = tree->root;
  return PlistDictionary(std::move(tree), node, std::move(origin));
}

void* PlistDictionary::value(const std::string& key) const {
  // A key that is not text names no entry.
  if (node_ == nullptr || key.find('\0') != std::string::npos || !detail::isWellFormedUtf8(key)) return nullptr;
  const cocoa::Pool pool;
  return [static_cast<NSDictionary*>(node_) objectForKey:cocoa::toNSString(key)];
}

void PlistDictionary::wrongType(const std::string& key, const char* expected) const {
  throw Exception(kErrorName, "The value of \"" + key + "\" in " + origin_ + " must be " + expected + ".");
}

bool PlistDictionary::contains(const std::string& key) const { return value(key) != nullptr; }

std::optional<std::string> PlistDictionary::string(const std::string& key) const {
  const cocoa::Pool pool;
  id node = static_cast<id>(value(key));
  if (node == nil) return std::nullopt;
  if (!isString(node)) wrongType(key, "a string");
  return cocoa::toStdString(node);
}

std::optional<bool> PlistDictionary::boolean(const std::string& key) const {
  id node = static_cast<id>(value(key));
  if (node == nil) return std::nullopt;
  if (!isBoolean(node)) wrongType(key, "a boolean");
  return [node boolValue] != NO;
}

std::optional<std::vector<std::string>> PlistDictionary::stringArray(const std::string& key) const {
  const cocoa::Pool pool;
  id node = static_cast<id>(value(key));
  if (node == nil) return std::nullopt;
  if (![node isKindOfClass:[NSArray class]]) wrongType(key, "an array of strings");
  std::vector<std::string> items;
  items.reserve([node count]);
  for (NSUInteger i = 0; i < [node count]; ++i) {
    id item = [node objectAtIndex:i];
    if (!isString(item)) wrongType(key, "an array of strings");
    items.push_back(cocoa::toStdString(item));
  }
  return items;
}

std::optional<StringPairs> PlistDictionary::stringDictionary(const std::string& key) const {
  const cocoa::Pool pool;
  id node = static_cast<id>(value(key));
  if (node == nil) return std::nullopt;
  if (![node isKindOfClass:[NSDictionary class]]) wrongType(key, "a dictionary of strings");
  StringPairs entries;
  if (!stringPairs(treeOf(root_), node, true, entries)) wrongType(key, "a dictionary of strings");
  return entries;
}

std::optional<PlistDictionary> PlistDictionary::dictionary(const std::string& key) const {
  id node = static_cast<id>(value(key));
  if (node == nil) return std::nullopt;
  if (![node isKindOfClass:[NSDictionary class]]) wrongType(key, "a dictionary");
  return PlistDictionary(root_, node, origin_);
}

StringPairs PlistDictionary::stringEntries() const {
  StringPairs entries;
  if (node_ == nullptr) return entries;
  const cocoa::Pool pool;
  stringPairs(treeOf(root_), static_cast<NSDictionary*>(node_), false, entries);
  return entries;
}

}  // namespace platform
