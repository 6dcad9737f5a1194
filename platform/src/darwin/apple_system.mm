// What macOS does otherwise than the Linux kernel, loader and locale under
// GNUstep: Mach-O libraries, DYLD_LIBRARY_PATH, the user's language list,
// and Java's preferences in a property list.
#include <cstdlib>
#include <utility>

#include "foundation.hpp"
#include "library_path_filter.hpp"
#include "loadable_library.hpp"
#include "platform/dynamic_library.hpp"
#include "platform/java_preferences.hpp"
#include "platform/library_path.hpp"
#include "platform/paths.hpp"
#include "platform/strings_table.hpp"
#include "plist_objects.hpp"
#include "text/localization_order.hpp"

namespace platform {

// dyld checks a Mach-O file before it maps anything of it.
bool detail::isLoadableLibrary(const std::string&) { return true; }

const char* runtimeLibraryName() { return "libjli.dylib"; }

std::optional<std::string> browserPluginRuntimeHome() {
  return "/Library/Internet Plug-Ins/JavaAppletPlugin.plugin/Contents/Home";
}

void removeJavaVirtualMachinesFromLibraryPath() {
  detail::removeFoldersHoldingLibrary("DYLD_LIBRARY_PATH", "libjvm.dylib");
}

// The user's languages as System Settings orders them.
std::vector<std::string> preferredLocalizations(const std::optional<std::string>& developmentRegion) {
  const cocoa::Pool pool;
  std::vector<std::string> names;
  NSArray* languages = [NSLocale preferredLanguages];
  for (NSUInteger i = 0; i < [languages count]; ++i) {
    const std::string language = cocoa::toStdString([languages objectAtIndex:i]);
    names.push_back(language);
    if (const std::size_t dash = language.find('-'); dash != std::string::npos && dash > 0) {
      names.push_back(language.substr(0, dash));
    }
  }
  return detail::withFallbackLocalizations(std::move(names), developmentRegion);
}

// java.util.prefs keeps the user's tree in the domain
// com.apple.java.util.prefs: the root node "/" a dictionary, each child node
// "name/" within its parent, entries as strings.
std::optional<StringPairs> readJavaUserPreferences(const std::string& nodePath) {
  const cocoa::Pool pool;
  NSDictionary* root = [[NSUserDefaults standardUserDefaults] persistentDomainForName:@"com.apple.java.util.prefs"];
  if (![root isKindOfClass:[NSDictionary class]]) return std::nullopt;
  auto node = PlistDictionary::Node::wrap(root, "com.apple.java.util.prefs").lenient(&PlistDictionary::dictionary, "/");
  std::size_t start = 0;
  while (node && start < nodePath.size()) {
    std::size_t end = nodePath.find('/', start);
    if (end == std::string::npos) end = nodePath.size();
    if (end > start) node = node->lenient(&PlistDictionary::dictionary, nodePath.substr(start, end - start) + "/");
    start = end + 1;
  }
  if (!node) return std::nullopt;
  return node->stringEntries();
}

}  // namespace platform
