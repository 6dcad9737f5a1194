#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace make_bundle {

// The names of the entries of a jar, read from its zip central directory.
// Throws InputError naming the file when it cannot be read or is not a zip.
std::vector<std::string> jarEntries(const std::filesystem::path& jar);

// What the tool unpacks of an entry unless told otherwise: a manifest or a
// class is far smaller, so that a larger one is an archive built to exhaust
// memory rather than a real jar.
inline constexpr std::uint64_t kLargestEntry = std::uint64_t{1} << 20U;

// The content of one entry, stored or deflated, of at most largest bytes;
// nothing when the jar has no such entry. Throws InputError as jarEntries
// does, and on an entry it cannot unpack or that is larger.
std::optional<std::string> jarEntryContent(const std::filesystem::path& jar, const std::string& name,
                                           std::uint64_t largest = kLargestEntry);

// Calls visit with the name and content of each entry of at most largest
// bytes that wanted picks by its name, the jar's directory read once.
// Throws InputError as jarEntryContent does.
void visitJarEntries(const std::filesystem::path& jar, const std::function<bool(const std::string&)>& wanted,
                     const std::function<void(const std::string&, const std::string&)>& visit,
                     std::uint64_t largest = kLargestEntry);

// The same for a jar held in memory, such as one inside another jar, named
// in messages as name, its entries of at most kLargestEntry bytes.
void visitHeldJarEntries(const std::filesystem::path& name, std::string_view jar,
                         const std::function<bool(const std::string&)>& wanted,
                         const std::function<void(const std::string&, const std::string&)>& visit);

// An entry as anyJarEntry shows it: content unpacks it on demand, nothing
// for one larger than 1 MiB, throwing InputError as jarEntryContent does.
struct JarEntry {
  const std::string& name;
  std::uint64_t size;
  std::function<std::optional<std::string>()> content;
};

// Whether test holds for an entry of the jar, asked in the order of the
// central directory until it does. Throws InputError as jarEntries does.
bool anyJarEntry(const std::filesystem::path& jar, const std::function<bool(const JarEntry&)>& test);

}  // namespace make_bundle
