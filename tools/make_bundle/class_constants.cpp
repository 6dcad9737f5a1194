#include "class_constants.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace make_bundle {

namespace {

constexpr std::uint32_t kMagic = 0xCAFEBABE;
constexpr std::size_t kPoolStart = 10;  // magic, minor and major version, pool count

enum Tag : std::uint8_t {
  kUtf8 = 1,
  kInteger = 3,
  kFloat = 4,
  kLong = 5,
  kDouble = 6,
  kClass = 7,
  kString = 8,
  kFieldRef = 9,
  kMethodRef = 10,
  kInterfaceMethodRef = 11,
  kNameAndType = 12,
  kMethodHandle = 15,
  kMethodType = 16,
  kDynamic = 17,
  kInvokeDynamic = 18,
  kModule = 19,
  kPackage = 20,
};

// The bytes an entry takes after its tag; nothing for an unknown tag.
std::optional<std::size_t> entrySize(std::uint8_t tag) {
  switch (tag) {
    case kClass:
    case kString:
    case kMethodType:
    case kModule:
    case kPackage:
      return 2;
    case kMethodHandle:
      return 3;
    case kInteger:
    case kFloat:
    case kFieldRef:
    case kMethodRef:
    case kInterfaceMethodRef:
    case kNameAndType:
    case kDynamic:
    case kInvokeDynamic:
      return 4;
    case kLong:
    case kDouble:
      return 8;
    default:
      return std::nullopt;
  }
}

std::uint32_t bigEndian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = (value << 8U) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// "[[Ljava/sql/Date;" names java/sql/Date; an array of primitives names no
// class, nor does a malformed descriptor such as "[L[java/a/B;".
std::optional<std::string_view> elementClass(std::string_view name) {
  if (name.empty() || name.front() != '[') return name;
  while (!name.empty() && name.front() == '[') name.remove_prefix(1);
  if (name.size() < 3 || name.front() != 'L' || name.back() != ';') return std::nullopt;
  name = name.substr(1, name.size() - 2);
  if (name.find_first_of("[;") != std::string_view::npos) return std::nullopt;
  return name;
}

}  // namespace

ClassConstants classConstants(std::string_view classFile) {
  ClassConstants found;
  if (classFile.size() < kPoolStart || bigEndian(classFile, 0, 4) != kMagic) return found;
  const std::size_t count = bigEndian(classFile, 8, 2);
  // Each slot's UTF-8 text, and the slots that classes and strings point at,
  // resolved once the pool is read: an entry may point forwards.
  std::vector<std::string_view> texts(count);
  std::vector<std::pair<std::uint8_t, std::size_t>> references;
  std::size_t at = kPoolStart;
  for (std::size_t slot = 1; slot < count; ++slot) {
    if (at >= classFile.size()) break;
    const auto tag = static_cast<std::uint8_t>(classFile[at++]);
    if (tag == kUtf8) {
      if (classFile.size() - at < 2) break;
      const std::size_t length = bigEndian(classFile, at, 2);
      if (classFile.size() - at - 2 < length) break;
      texts[slot] = classFile.substr(at + 2, length);
      at += 2 + length;
      continue;
    }
    const auto size = entrySize(tag);
    if (!size || classFile.size() - at < *size) break;
    if (tag == kClass || tag == kString) references.emplace_back(tag, bigEndian(classFile, at, 2));
    at += *size;
    // A long or a double takes two slots.
    if (tag == kLong || tag == kDouble) ++slot;
  }
  for (const auto& [tag, slot] : references) {
    if (slot >= count || texts[slot].empty()) continue;
    if (tag == kString) {
      found.strings.emplace_back(texts[slot]);
    } else if (const auto name = elementClass(texts[slot])) {
      found.classes.emplace_back(*name);
    }
  }
  return found;
}

}  // namespace make_bundle
