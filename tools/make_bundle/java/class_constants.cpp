#include "java/class_constants.hpp"

#include <algorithm>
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

// The constant pool as far as it is well formed: each slot's UTF-8 text,
// the slots that classes, strings and modules point at, and where the pool
// ends when it is whole.
struct ConstantPool {
  std::vector<std::string_view> texts;
  std::vector<std::pair<std::uint8_t, std::size_t>> references;  // tag, slot pointed at, by slot
  std::vector<std::size_t> referenceSlots;
  std::optional<std::size_t> end;
};

ConstantPool readPool(std::string_view classFile) {
  ConstantPool pool;
  if (classFile.size() < kPoolStart || bigEndian(classFile, 0, 4) != kMagic) return pool;
  const std::size_t count = bigEndian(classFile, 8, 2);
  // An entry may point forwards: what it points at is resolved once the
  // pool is read.
  pool.texts.resize(count);
  std::size_t at = kPoolStart;
  std::size_t slot = 1;
  for (; slot < count; ++slot) {
    if (at >= classFile.size()) break;
    const auto tag = static_cast<std::uint8_t>(classFile[at++]);
    if (tag == kUtf8) {
      if (classFile.size() - at < 2) break;
      const std::size_t length = bigEndian(classFile, at, 2);
      if (classFile.size() - at - 2 < length) break;
      pool.texts[slot] = classFile.substr(at + 2, length);
      at += 2 + length;
      continue;
    }
    const auto size = entrySize(tag);
    if (!size || classFile.size() - at < *size) break;
    if (tag == kClass || tag == kString || tag == kModule) {
      pool.references.emplace_back(tag, bigEndian(classFile, at, 2));
      pool.referenceSlots.push_back(slot);
    }
    at += *size;
    // A long or a double takes two slots.
    if (tag == kLong || tag == kDouble) ++slot;
  }
  if (slot >= count) pool.end = at;
  return pool;
}

// The text a module entry of the pool names.
std::optional<std::string> moduleName(const ConstantPool& pool, std::size_t slot) {
  const auto found = std::find(pool.referenceSlots.begin(), pool.referenceSlots.end(), slot);
  if (found == pool.referenceSlots.end()) return std::nullopt;
  const auto& [tag, text] = pool.references[static_cast<std::size_t>(found - pool.referenceSlots.begin())];
  if (tag != kModule || text >= pool.texts.size() || pool.texts[text].empty()) return std::nullopt;
  return std::string(pool.texts[text]);
}

// A reader of the big-endian fields after the pool, which fails once the
// class file ends.
struct Fields {
  std::string_view bytes;
  std::size_t at;
  bool whole = true;

  std::uint32_t next(std::size_t width) {
    if (!whole || bytes.size() - at < width) {
      whole = false;
      return 0;
    }
    const auto value = bigEndian(bytes, at, width);
    at += width;
    return value;
  }
  void skip(std::size_t width) {
    if (bytes.size() - at < width) whole = false;
    at = whole ? at + width : at;
  }
  // The attributes of a field or method, or of the class.
  void skipAttributes() {
    for (std::uint32_t count = next(2); whole && count > 0; --count) {
      next(2);
      skip(next(4));
    }
  }
};

constexpr std::uint16_t kStaticPhase = 0x0040;

}  // namespace

ClassConstants classConstants(std::string_view classFile) {
  ClassConstants found;
  const ConstantPool pool = readPool(classFile);
  for (const auto& [tag, slot] : pool.references) {
    if (slot >= pool.texts.size() || pool.texts[slot].empty()) continue;
    if (tag == kString) {
      found.strings.emplace_back(pool.texts[slot]);
    } else if (tag == kClass) {
      if (const auto name = elementClass(pool.texts[slot])) found.classes.emplace_back(*name);
    }
  }
  return found;
}

std::optional<ModuleDescriptor> moduleDescriptor(std::string_view classFile) {
  const ConstantPool pool = readPool(classFile);
  if (!pool.end) return std::nullopt;
  // Access flags, this and super class; a module declares no interfaces,
  // fields or methods, but the format allows them.
  Fields fields{classFile, *pool.end};
  fields.skip(6);
  fields.skip(std::size_t{2} * fields.next(2));
  for (int members = 0; members < 2; ++members) {
    for (std::uint32_t count = fields.next(2); fields.whole && count > 0; --count) {
      fields.skip(6);
      fields.skipAttributes();
    }
  }
  for (std::uint32_t count = fields.next(2); fields.whole && count > 0; --count) {
    const std::size_t nameSlot = fields.next(2);
    const std::uint32_t length = fields.next(4);
    if (nameSlot >= pool.texts.size() || pool.texts[nameSlot] != "Module") {
      fields.skip(length);
      continue;
    }
    Fields module{classFile.substr(0, std::min(classFile.size(), fields.at + length)), fields.at};
    ModuleDescriptor descriptor;
    const auto name = moduleName(pool, module.next(2));
    module.skip(4);  // flags, version
    for (std::uint32_t left = module.next(2); module.whole && left > 0; --left) {
      const auto required = moduleName(pool, module.next(2));
      const auto flags = module.next(2);
      module.skip(2);
      if (required) descriptor.requirements.push_back({*required, (flags & kStaticPhase) != 0});
    }
    if (!name || !module.whole) return std::nullopt;
    descriptor.name = *name;
    return descriptor;
  }
  return std::nullopt;
}

}  // namespace make_bundle
