/*
 * Reads attributes from the main section of a jar's manifest and turns some of them into options
 * for the java command line. Each lookup goes through manifestAttribute, which unpacks the
 * manifest anew and searches the lines that mainSection has joined. A missing manifest and a
 * missing attribute both give nothing.
 */
#include "java/jar_manifest.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "java/jar_entries.hpp"

namespace make_bundle {

namespace {

// The main section's lines, continuation lines (which start with a space)
// joined to the line they continue.
std::vector<std::string> mainSection(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const auto end = std::min(text.find_first_of("\r\n"), text.size());
    const auto line = text.substr(0, end);
    text.remove_prefix(end);
    // CR LF is one line end; taken as two, it would leave an empty line and end the section early.
    if (text.starts_with("\r\n")) {
      text.remove_prefix(2);
    } else if (!text.empty()) {
      text.remove_prefix(1);
    }
    // A blank line ends the main section, so attributes of the per-entry sections are not seen.
    if (line.empty()) break;
    if (line.front() == ' ' && !lines.empty()) {
      // Without its leading space: "Main-Class: a.b.Ma" followed by " in" gives "Main-Class:
      // a.b.Main".
      lines.back() += line.substr(1);
    } else {
      lines.emplace_back(line);
    }
  }
  return lines;
}

// The sizes are compared first, as std::equal reads b for the length of a. The casts matter
// because tolower is undefined for negative char values.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::optional<std::string> manifestAttribute(const std::filesystem::path& jar, std::string_view name) {
  const auto manifest = jarEntryContent(jar, "META-INF/MANIFEST.MF");
  if (!manifest) return std::nullopt;
  for (const auto& line : mainSection(*manifest)) {
    const auto colon = line.find(": ");
    // Attribute names are case-insensitive.
    if (colon != std::string::npos && sameName(std::string_view(line).substr(0, colon), name)) {
      auto value = line.substr(colon + 2);
      while (!value.empty() && value.back() == ' ') value.pop_back();
      // An empty value counts as absent, and the search goes on to later lines.
      if (!value.empty()) return value;
    }
  }
  return std::nullopt;
}

std::optional<std::string> manifestMainClass(const std::filesystem::path& jar) {
  return manifestAttribute(jar, "Main-Class");
}

std::vector<std::string> manifestLaunchOptions(const std::filesystem::path& jar) {
  std::vector<std::string> options;
  for (const auto& [attribute, option] : {std::pair<const char*, const char*>{"Add-Opens", "--add-opens="},
                                          std::pair<const char*, const char*>{"Add-Exports", "--add-exports="}}) {
    const auto value = manifestAttribute(jar, attribute);
    if (!value) continue;
    // Space-separated module/package names, each opened to the class path.
    std::string_view rest = *value;
    while (!rest.empty()) {
      const auto end = std::min(rest.find(' '), rest.size());
      const auto item = rest.substr(0, end);
      // The last item has no space after it, so end + 1 would pass the end of rest.
      rest.remove_prefix(std::min(end + 1, rest.size()));
      // "java.base/java.lang" under Add-Opens becomes
      // "--add-opens=java.base/java.lang=ALL-UNNAMED". Asking for a slash also drops the empty
      // items that doubled spaces leave.
      if (item.find('/') != std::string_view::npos) options.push_back(option + std::string(item) + "=ALL-UNNAMED");
    }
  }
  // The only value the attribute takes.
  if (manifestAttribute(jar, "Enable-Native-Access") == "ALL-UNNAMED") {
    options.emplace_back("--enable-native-access=ALL-UNNAMED");
  }
  return options;
}

}  // namespace make_bundle
