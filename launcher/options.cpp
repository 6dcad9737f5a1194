#include "options.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/java_preferences.hpp"
#include "platform/paths.hpp"
#include "platform/plist.hpp"
#include "platform/user_defaults.hpp"

namespace {

constexpr const char* kOverridesMember = "JVMOptions/";

// alpha.beta.Gamma gives /alpha/beta/Gamma/.
std::string nodeKey(const std::string& identifier) { return "/" + platform::replaceAll(identifier, ".", "/") + "/"; }

void applyOverrides(platform::StringPairs& merged, const platform::StringPairs& overrides) {
  platform::StringPairs added;
  for (const auto& [key, value] : overrides) {
    const auto existing =
        std::find_if(merged.begin(), merged.end(), [&key = key](const auto& entry) { return entry.first == key; });
    if (existing != merged.end()) {
      existing->second = value;
    } else {
      added.emplace_back(key, value);
    }
  }
  // Entries new to the bundle follow its own, by key, so the order is the
  // same at every launch.
  std::stable_sort(added.begin(), added.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  merged.insert(merged.end(), added.begin(), added.end());
}

// The user's overrides: the app's defaults first, then the node that
// java.util.prefs keeps for the same key, so an application can let its users
// change options with the standard Java API.
platform::StringPairs userOverrides(const std::string& identifier) {
  const std::string key = nodeKey(identifier);
  platform::StringPairs overrides;
  // A node of another shape holds no overrides: the user's defaults never
  // stop a launch.
  if (const auto node = platform::UserDefaults(identifier).dictionary(key)) {
    if (const auto member = node->lenient(&platform::PlistDictionary::dictionary, kOverridesMember)) {
      overrides = member->stringEntries();
    }
  }
  if (const auto preferences = platform::readJavaUserPreferences(key + kOverridesMember)) {
    applyOverrides(overrides, *preferences);
  }
  return overrides;
}

}  // namespace

OptionLists readOptionSources(const BundleConfiguration& bundle) {
  OptionLists lists;
  lists.jvmOptions = bundle.jvmOptions();
  if (auto merged = bundle.defaultOptions()) {
    if (const auto identifier = bundle.identifier()) applyOverrides(*merged, userOverrides(*identifier));
    for (auto& entry : *merged) lists.defaultOptions.push_back(std::move(entry.second));
  }
  lists.jvmArguments = bundle.jvmArguments();
  return lists;
}
