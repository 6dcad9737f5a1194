#include "plist_guard.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace platform::detail {

namespace {

// A parser may recurse once per nesting level when it parses and frees a
// tree, so a hostile file could exhaust the stack. Real property lists nest a
// handful of levels; anything deeper than this is refused before parsing.
constexpr std::size_t kMaxNesting = 512;
// Values a property list may hold; far above any real Info.plist, and low
// enough that libplist 2.2 reads the largest tree a file may stand for in a
// fraction of a second: its XML dictionaries take time quadratic in their
// size, and it copies a binary file's shared object at every reference, so
// that a file of a hundred bytes can stand for the whole bound. See
// binaryTreeWithinLimits and xmlTreeWithinLimits.
constexpr uint64_t kMaxNodes = uint64_t{1} << 17U;

constexpr std::string_view kBinaryMagic = "bplist00";

std::size_t skipPast(std::string_view text, std::size_t from, std::string_view end) {
  const std::size_t at = text.find(end, from);
  return at == std::string_view::npos ? text.size() : at + end.size();
}

// Finds the '>' that closes the tag starting at from, skipping quoted
// attribute values.
std::size_t tagEnd(std::string_view text, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

// The <plist> element wraps the values without being one of them.
bool isPlistTag(std::string_view tag) {
  constexpr std::string_view kOpen = "<plist";
  return tag.starts_with(kOpen) && tag.size() > kOpen.size() &&
         std::string_view(" \t\r\n/>").find(tag[kOpen.size()]) != std::string_view::npos;
}

// Counts elements as the values libplist would make of them, and measures
// their nesting, without parsing.
bool xmlTreeWithinLimits(std::string_view text) {
  std::size_t depth = 0;
  uint64_t nodes = 0;
  std::size_t at = text.find('<');
  while (at != std::string_view::npos) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("<!--")) {
      at = skipPast(text, at + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      at = skipPast(text, at + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      at = skipPast(text, at + 2, "?>");
    } else {
      const std::size_t end = tagEnd(text, at + 1);
      if (end == std::string_view::npos) return true;  // the parser rejects the rest
      if (rest.starts_with("</")) {
        if (depth > 0) --depth;
      } else if (!rest.starts_with("<!")) {
        if (!isPlistTag(rest) && ++nodes > kMaxNodes) return false;
        if (text[end - 1] != '/' && ++depth > kMaxNesting) return false;
      }
      at = end + 1;
    }
    at = text.find('<', at);
  }
  return true;
}

// The object graph of a binary property list, read with every offset checked.
class BinaryObjects {
 public:
  explicit BinaryObjects(std::string_view data) : data_(data) {}

  // Reads the trailer; false when it does not describe a usable table.
  bool open() {
    constexpr std::size_t kTrailer = 32;
    if (data_.size() < kBinaryMagic.size() + kTrailer) return false;
    const std::size_t trailer = data_.size() - kTrailer;
    offsetSize_ = static_cast<uint8_t>(data_[trailer + 6]);
    refSize_ = static_cast<uint8_t>(data_[trailer + 7]);
    count_ = number(trailer + 8, 8);
    top_ = number(trailer + 16, 8);
    table_ = number(trailer + 24, 8);
    return offsetSize_ >= 1 && offsetSize_ <= 8 && refSize_ >= 1 && refSize_ <= 8 && count_ >= 1 && top_ < count_ &&
           table_ >= kBinaryMagic.size() && table_ <= trailer && count_ <= (trailer - table_) / offsetSize_;
  }

  [[nodiscard]] uint64_t count() const { return count_; }
  [[nodiscard]] uint64_t top() const { return top_; }

  // Checks one object and lists the objects it holds (keys and values of a
  // dictionary). False when it lies outside the data, points at no object,
  // or is a text with a NUL in it: libplist aborts on reading such a key.
  bool inspect(uint64_t object, std::vector<uint64_t>& refs) const {
    refs.clear();
    const uint64_t offset = number(table_ + object * offsetSize_, offsetSize_);
    if (offset >= data_.size()) return false;
    const unsigned kind = static_cast<uint8_t>(data_[offset]) >> 4U;
    uint64_t length = 0;
    uint64_t start = 0;
    switch (kind) {
      case 0x5:  // ASCII text
        return contents(offset, length, start) && length <= data_.size() - start &&
               data_.substr(start, length).find('\0') == std::string_view::npos;
      case 0x6:  // UTF-16 text
        if (!contents(offset, length, start) || length > (data_.size() - start) / 2) return false;
        for (uint64_t i = 0; i < length; ++i) {
          if (number(start + 2 * i, 2) == 0) return false;
        }
        return true;
      case 0xA:  // array
      case 0xC:  // set
      case 0xD:  // dictionary
        break;
      default:
        return true;
    }
    if (!contents(offset, length, start)) return false;
    const uint64_t count = kind == 0xD ? length * 2 : length;
    if (length > data_.size() || count > (data_.size() - start) / refSize_) return false;
    for (uint64_t i = 0; i < count; ++i) {
      const uint64_t ref = number(start + i * refSize_, refSize_);
      if (ref >= count_) return false;
      refs.push_back(ref);
    }
    return true;
  }

 private:
  // The length in an object's marker and where its contents start; a length
  // of 15 means that an integer object after the marker holds it.
  bool contents(uint64_t offset, uint64_t& length, uint64_t& start) const {
    length = static_cast<uint8_t>(data_[offset]) & 0xFU;
    start = offset + 1;
    if (length != 0xF) return true;
    if (start >= data_.size()) return false;
    const auto marker = static_cast<uint8_t>(data_[start]);
    const unsigned width = 1U << (marker & 0xFU);
    if ((marker >> 4U) != 1 || width > 8 || data_.size() - start - 1 < width) return false;
    length = number(start + 1, width);
    start += 1 + width;
    return true;
  }

  [[nodiscard]] uint64_t number(uint64_t at, unsigned width) const {
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) value = (value << 8U) | static_cast<uint8_t>(data_[at + i]);
    return value;
  }

  std::string_view data_;
  uint8_t offsetSize_ = 0;
  uint8_t refSize_ = 0;
  uint64_t count_ = 0;
  uint64_t top_ = 0;
  uint64_t table_ = 0;
};

// Depth-first walk without recursion that measures the tree libplist would
// build: each object is expanded once here, but libplist copies a shared
// object at every reference, so a tiny file can stand for a huge tree.
// Cycles, broken references and texts with a NUL fail.
bool binaryTreeWithinLimits(std::string_view data) {
  BinaryObjects objects(data);
  if (!objects.open()) return false;
  enum class Mark : uint8_t { unseen, open, done };
  struct Size {
    uint64_t height = 0;
    uint64_t nodes = 0;
  };
  std::vector<Mark> marks(objects.count(), Mark::unseen);
  std::vector<Size> sizes(objects.count());
  struct Frame {
    uint64_t object;
    std::vector<uint64_t> refs;
    std::size_t next = 0;
    Size below;
  };
  std::vector<Frame> stack;
  const auto enter = [&](uint64_t object) {
    stack.push_back(Frame{object, {}, 0, {}});
    marks[object] = Mark::open;
    return stack.size() <= kMaxNesting && objects.inspect(object, stack.back().refs);
  };
  // False when the parent's subtree grows past the limits.
  const auto addChild = [&](Size& parent, const Size& child) {
    parent.height = std::max(parent.height, child.height);
    parent.nodes += child.nodes;
    return stack.size() + child.height <= kMaxNesting && parent.nodes <= kMaxNodes;
  };
  if (!enter(objects.top())) return false;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.refs.size()) {
      const Size own{frame.below.height + 1, frame.below.nodes + 1};
      marks[frame.object] = Mark::done;
      sizes[frame.object] = own;
      stack.pop_back();
      if (!stack.empty() && !addChild(stack.back().below, own)) return false;
      continue;
    }
    const uint64_t child = frame.refs[frame.next++];
    if (marks[child] == Mark::open) return false;
    if (marks[child] == Mark::done) {
      if (!addChild(frame.below, sizes[child])) return false;
    } else if (!enter(child)) {
      return false;
    }
  }
  return true;
}

// Also refuses what libplist 2.2 would abort on: a NUL byte in a text.
// XML allows none anywhere; binary texts are checked one by one.
}  // namespace

bool plistWithinLimits(std::string_view bytes) {
  if (bytes.starts_with(kBinaryMagic)) return binaryTreeWithinLimits(bytes);
  return bytes.find('\0') == std::string_view::npos && xmlTreeWithinLimits(bytes);
}

}  // namespace platform::detail
