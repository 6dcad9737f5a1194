#include "bundle/launch_texts.hpp"

#include <array>
#include <utility>

#include "bundle_layout.hpp"

namespace make_bundle {

namespace {

// The key, and the text after the application's name; %d is a Java version
// the launcher fills in (the lowest and the highest it accepts in the texts
// with two).
constexpr std::array<std::pair<const char*, const char*>, 8> kTexts{{
    {bundle_layout::kBundlePathContainsColon, " cannot start from a folder whose path contains a colon."},
    {bundle_layout::kRuntimeLoadError, " cannot load its Java runtime."},
    {bundle_layout::kJdkVersionError, " needs a Java Development Kit %d or later."},
    {bundle_layout::kJavaVersionError, " needs Java %d or later."},
    {bundle_layout::kJdkVersionRangeError, " needs a Java Development Kit %d to %d."},
    {bundle_layout::kJavaVersionRangeError, " needs Java %d to %d."},
    {bundle_layout::kMainClassNameRequired, "'s configuration names no main class."},
    {bundle_layout::kJavaDirectoryNotFound, "'s Contents/Java folder is missing."},
}};

std::string quoted(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

std::string englishLaunchTexts(const std::string& applicationName) {
  // A literal % in the name must not become a format directive.
  std::string name;
  for (const char c : applicationName) name += c == '%' ? std::string("%%") : std::string(1, c);
  std::string table = "/* Texts of the launch errors the user may see. */\n";
  for (const auto& [key, text] : kTexts) table += "\"" + std::string(key) + "\" = \"" + quoted(name + text) + "\";\n";
  return table;
}

}  // namespace make_bundle
