// What macOS does otherwise than the Linux kernel, loader and locale under
// GNUstep: Mach-O libraries, DYLD_LIBRARY_PATH, the user's language list,
// and Java's preferences in a property list.
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>

#include "foundation.hpp"
#include "library_path_filter.hpp"
#include "platform/dynamic_library.hpp"
#include "platform/java_preferences.hpp"
#include "platform/library_path.hpp"
#include "platform/paths.hpp"
#include "platform/strings_table.hpp"
#include "plist_objects.hpp"

namespace platform {

// dyld checks a Mach-O file before it maps anything of it.
std::optional<DynamicLibrary> DynamicLibrary::open(const std::string& path, Binding binding) {
  const int mode = binding == Binding::lazy ? RTLD_LAZY : RTLD_NOW | RTLD_LOCAL;
  void* handle = ::dlopen(path.c_str(), mode);
  if (handle == nullptr) {
    // Clears the pending message so a later dlerror() does not report this failure.
    ::dlerror();
    return std::nullopt;
  }
  return DynamicLibrary(handle);
}

void* DynamicLibrary::symbol(const char* name) const { return ::dlsym(handle_, name); }

const char* runtimeLibraryName() { return "libjli.dylib"; }

std::optional<std::string> browserPluginRuntimeHome() {
  return "/Library/Internet Plug-Ins/JavaAppletPlugin.plugin/Contents/Home";
}

void removeJavaVirtualMachinesFromLibraryPath() {
  detail::removeFoldersHoldingLibrary("DYLD_LIBRARY_PATH", "libjvm.dylib");
}

// The user's languages as System Settings orders them, then the bundle's
// development region, English and Base.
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
  if (developmentRegion && !developmentRegion->empty()) names.push_back(*developmentRegion);
  names.emplace_back("en");
  names.emplace_back("Base");
  std::vector<std::string> unique;
  for (auto& name : names) {
    if (name.find('/') == std::string::npos && std::find(unique.begin(), unique.end(), name) == unique.end()) {
      unique.push_back(std::move(name));
    }
  }
  return unique;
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
